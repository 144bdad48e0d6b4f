// The engine's blocking HTTP/1.0 client: one request per connection, redirects followed, the whole body read
// until the server closes. Calls block the calling thread; run them on worker threads and cancel through the
// flag (1 cancels), which is polled while the call waits on the network.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

// Request methods; the request line begins with "POST ", "GET ", "HEAD ", "PUT " or "DELETE ".
enum
{
    CV_HTTP_POST = 1,
    CV_HTTP_GET = 2,
    CV_HTTP_HEAD = 3,
    CV_HTTP_PUT = 4,
    CV_HTTP_DELETE = 5,
};

// Negative results; any other result is the status code of the final response (200, 404 ...).
enum
{
    CV_HTTP_ERROR_BAD_URL = -1,             // null, not "http://", or control characters in it
    CV_HTTP_ERROR_NO_SOCKET = -2,           // no socket could be created
    CV_HTTP_ERROR_CANCELLED = -4,           // the flag was 1 or shutdown was signalled
    CV_HTTP_ERROR_HOST_NOT_FOUND = -5,      // name lookup failed
    CV_HTTP_ERROR_CONNECT_FAILED = -6,      // connection refused or failed (or no usable port)
    CV_HTTP_ERROR_UNKNOWN_METHOD = -7,      // method number outside 1..5
    CV_HTTP_ERROR_LENGTH_MISMATCH = -8,     // body length differs from Content-Length
    CV_HTTP_ERROR_NO_HEADER = -9,           // the connection closed before the header ended
    CV_HTTP_ERROR_TOO_MANY_REDIRECTS = -10, // a redirect beyond CV_HTTP_MAX_REDIRECTS
    CV_HTTP_ERROR_TOO_LARGE = -11,          // header beyond CV_HTTP_MAX_HEADER_SIZE or body beyond CV_HTTP_MAX_BODY_SIZE
    CV_HTTP_ERROR_URL_TOO_LONG = -12,       // host or path beyond CV_HTTP_MAX_URL_PART characters
    CV_HTTP_ERROR_RECEIVE_FAILED = -13,     // the connection broke while the body was arriving
};

// Redirects followed for one request; the next one is refused.
#define CV_HTTP_MAX_REDIRECTS 10
// Bytes of a response header, its ending empty line included.
#define CV_HTTP_MAX_HEADER_SIZE 65536
// Bytes of a response body (the client's files, bitmaps and news are far smaller); a longer body, or a
// Content-Length announcing one, ends the request.
#define CV_HTTP_MAX_BODY_SIZE (32 * 1024 * 1024)
// Characters of a URL's host (with its port) and of its path.
#define CV_HTTP_MAX_URL_PART 2047

// Root slot 28: a request with the default headers. When response is given, a zeroed byte buffer is stored
// there before anything else, and the caller frees it with CV_Core_FreeByteBuffer whatever the result; the
// body is followed by a zero byte that size does not count.
int CV_Core_SendHTTPRequest(int method, const char* url, const char* content_type, const void* body,
                            int body_length, cv_byte_buffer_t** response, volatile int* cancel);
// Root slot 29: a request with the caller's own header lines (the ending empty line included), sent as they
// are. The outputs are allocated as in slot 28.
int CV_Core_SendHTTPRequestEx(int method, const char* url, const char* headers, int header_length,
                              const void* body, int body_length, cv_byte_buffer_t** header_out,
                              cv_byte_buffer_t** response_out, volatile int* cancel);

// Slot 28 with an optional header output; the outputs are records the caller owns (null: not wanted).
int CVI_HTTPRequest(int method, const char* url, const char* content_type, const void* body, int body_length,
                    cv_byte_buffer_t* header_out, cv_byte_buffer_t* response_out, volatile int* cancel);
// The exchange itself, with the header text sent unchanged; the outputs' data belong to their records.
int CVI_HTTPExchange(int method, const char* url, const char* headers, int header_length, const void* body,
                     int body_length, cv_byte_buffer_t* header_out, cv_byte_buffer_t* response_out,
                     volatile int* cancel);
// Reads one response from a connected socket after the request went out. A forwarding response with a
// Location line gives its status and the new URL in *location (nothing else is read); any other response
// fills the outputs as the exchange does.
int CVI_HTTPReceiveResponse(int fd, int method, const char* url, cv_byte_buffer_t* header_out,
                            cv_byte_buffer_t* response_out, volatile int* cancel, String* location);
// The URL's host: the text after "http://", cut at the first '/' and the first ':'.
String CVI_GetURLHost(const char* url);
// The status code of a response header, or 0.
int CVI_ParseHTTPStatus(const char* header);
