// The blocking HTTP/1.0 client behind root slots 28 and 29.
#include "cv/Http.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"

namespace
{
// How long one wait on the socket lasts before the cancellation flag is looked at again.
const int kPollMilliseconds = 50;
// One less than 1024, which leaves a byte for the zero that ReceiveBody puts after the data.
const int kBodyChunk = 1023;
// Also the starting size for any Buffer that has no block yet.
const int kInitialHeaderCapacity = 512;

// The trailing space belongs to the request line, to which ExchangeOnce appends the path directly.
// Null marks an unknown method and ends the request before any connection is made.
const char* MethodText(int method)
{
    switch (method)
    {
    case CV_HTTP_POST:
        return "POST ";
    case CV_HTTP_GET:
        return "GET ";
    case CV_HTTP_HEAD:
        return "HEAD ";
    case CV_HTTP_PUT:
        return "PUT ";
    case CV_HTTP_DELETE:
        return "DELETE ";
    default:
        return nullptr;
    }
}

// Only the value 1 cancels; other values let the request continue. The engine's shutdown signal
// has the same effect, so a request without a flag can still be ended.
bool IsCancelled(volatile int* cancel)
{
    // The flag is raised by another thread: read it as an atomic word.
    return (cancel != nullptr && __atomic_load_n(const_cast<int*>(cancel), __ATOMIC_ACQUIRE) == 1) ||
           CV_Core_IsShutdownSignalled();
}

// The block is released with free, so data in these records has to come from malloc or realloc, as
// it does in Buffer and in the header copy.
void ClearOutput(cv_byte_buffer_t* output)
{
    if (output != nullptr)
    {
        free(output->data);
        output->data = nullptr;
        output->reserved = 0;
        output->size = 0;
        output->capacity = 0;
    }
}

// Owns one descriptor and closes it when the scope ends, which covers the many early returns of
// ExchangeOnce. It must not be copied, since both copies would close the same descriptor.
class Socket
{
  public:
    ~Socket() { Close(); }
    void Close()
    {
        if (fd >= 0)
        {
            close(fd);
            fd = -1;
        }
    }
    int fd = -1;
};

// 1 ready, 0 cancelled, -1 failed.
int WaitForSocket(int fd, short events, volatile int* cancel)
{
    // Sleeps in short polls and looks at the cancellation before each one, so a cancelled wait
    // ends after about 50 ms at the latest. There is no overall time limit.
    for (;;)
    {
        if (IsCancelled(cancel))
        {
            return 0;
        }
        pollfd entry = {fd, events, 0};
        int ready = poll(&entry, 1, kPollMilliseconds);
        // Also true for an error or a hang-up on the socket; the caller learns of those from its
        // next recv, send or getsockopt.
        if (ready > 0)
        {
            return 1;
        }
        // An interrupted poll is simply repeated.
        if (ready < 0 && errno != EINTR)
        {
            return -1;
        }
    }
}

// Has to differ from recv's own results, 0 for a closed connection and -1 for an error.
const ssize_t kReceiveCancelled = -2;

// Bytes received, 0 when the server closed, -1 on a failed read, kReceiveCancelled when cancelled.
ssize_t Receive(int fd, void* buffer, size_t length, volatile int* cancel)
{
    // Reads first and waits only when nothing is there, so data that has already arrived costs no
    // extra poll.
    for (;;)
    {
        if (IsCancelled(cancel))
        {
            return kReceiveCancelled;
        }
        ssize_t got = recv(fd, buffer, length, 0);
        if (got >= 0)
        {
            return got;
        }
        if (errno == EINTR)
        {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK)
        {
            return -1;
        }
        int ready = WaitForSocket(fd, POLLIN, cancel);
        if (ready == 0)
        {
            return kReceiveCancelled;
        }
        if (ready < 0)
        {
            return -1;
        }
    }
}

// False only when cancelled; a failed send shows up later as a failed or short response.
bool SendAll(int fd, const void* data, size_t length, volatile int* cancel)
{
    const char* next = static_cast<const char*>(data);
    while (length > 0)
    {
        // MSG_NOSIGNAL: a server that hangs up must not raise SIGPIPE in the whole process.
        ssize_t sent = send(fd, next, length, MSG_NOSIGNAL);
        // send may take only part of the data; the rest goes out in the next round.
        if (sent > 0)
        {
            next += sent;
            length -= (size_t)sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
        {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            int ready = WaitForSocket(fd, POLLOUT, cancel);
            if (ready == 0)
            {
                return false;
            }
            // When the socket is writable again the send is repeated. A failed wait falls through
            // to the return below and is treated like a failed send.
            if (ready > 0)
            {
                continue;
            }
        }
        return true;
    }
    return true;
}

// Connects the non-blocking socket; 1 connected, 0 cancelled, -1 failed.
int ConnectSocket(int fd, const sockaddr* address, socklen_t address_length, volatile int* cancel)
{
    if (connect(fd, address, address_length) == 0)
    {
        return 1;
    }
    // A non-blocking connect usually reports EINPROGRESS. After EINTR the attempt also carries on
    // in the background, so both cases wait for the outcome.
    if (errno != EINPROGRESS && errno != EINTR)
    {
        return -1;
    }
    int ready = WaitForSocket(fd, POLLOUT, cancel);
    if (ready <= 0)
    {
        return ready;
    }
    // A writable socket only means that the attempt has finished. SO_ERROR tells whether it
    // succeeded; without this test a refused connection would pass for an open one.
    int error = 0;
    socklen_t errorLength = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0)
    {
        return -1;
    }
    return 1;
}

// A growing block of bytes with room for a zero byte after the data.
struct Buffer
{
    // Frees the block unless MoveTo, or a caller that nulls the pointer, has passed it on.
    ~Buffer() { free(data); }

    // Makes room for at least the given number of bytes by doubling. Starting from nothing, a need
    // of 1500 goes 512, 1024, 2048. On failure the old block and its content stay valid.
    bool Reserve(int64_t needed)
    {
        if (needed <= capacity)
        {
            return true;
        }
        int64_t grown = capacity > 0 ? capacity : kInitialHeaderCapacity;
        while (grown < needed)
        {
            grown *= 2;
        }
        // Sizes end up in the 32-bit fields of cv_byte_buffer_t, so the capacity stops at the
        // largest value that fits them.
        if (grown > (int64_t)INT32_MAX)
        {
            grown = INT32_MAX;
        }
        if (grown < needed)
        {
            return false;
        }
        // The result goes into its own variable first: when realloc fails the old block still
        // exists, and overwriting data would lose it.
        uint8_t* moved = static_cast<uint8_t*>(realloc(data, (size_t)grown));
        if (moved == nullptr)
        {
            return false;
        }
        data = moved;
        capacity = grown;
        return true;
    }

    // Hands the block to a byte buffer record.
    void MoveTo(cv_byte_buffer_t* output)
    {
        // Overwrites the pointer in the record without releasing it, so the record must be empty.
        // CVI_HTTPExchange sees to that at its start.
        output->data = data;
        output->size = (int32_t)size;
        output->capacity = (int32_t)capacity;
        // From here on the record owns the block; the destructor must not free it.
        data = nullptr;
        size = 0;
        capacity = 0;
    }

    uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t capacity = 0;
};

// The value after the first occurrence of the name, up to the end of its line (CR and LF dropped).
bool FindHeaderValue(const std::string& header, const char* name, std::string* value)
{
    size_t at = header.find(name);
    if (at == std::string::npos)
    {
        return false;
    }
    // The name is passed with its colon. For "Content-Length: 42" and the name "Content-Length:"
    // the value is " 42" with its leading blank, which the number parsing skips.
    size_t start = at + strlen(name);
    size_t end = header.find('\n', start);
    value->assign(header, start, end == std::string::npos ? std::string::npos : end - start);
    while (!value->empty() && (value->back() == '\r' || value->back() == '\n'))
    {
        value->pop_back();
    }
    return true;
}

// atoi without its overflow: the leading number clamped to the int range.
int ParseClampedInt(const char* text)
{
    // strtoll itself stops at the limits of long long, so even a very long number ends up clamped:
    // "99999999999" gives INT_MAX. Text without a leading number gives 0.
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return (int)value;
}

// Reads the bytes as unsigned. Where char is signed, bytes from 0x80 up would otherwise be
// negative and wrongly count as below 0x20.
bool HasControlCharacters(const char* text)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        if (*c < 0x20 || *c == 0x7F)
        {
            return true;
        }
    }
    return false;
}

void ReplaceAll(std::string* text, const std::string& pattern, const std::string& replacement)
{
    // An empty pattern matches at every position and would keep the loop below from ending.
    if (pattern.empty())
    {
        return;
    }
    size_t at = 0;
    while ((at = text->find(pattern, at)) != std::string::npos)
    {
        text->replace(at, pattern.size(), replacement);
        // Continues behind the inserted text. Replacing "a" with "aa" would otherwise find its own
        // result again and never finish.
        at += replacement.size();
    }
}

// A matching status alone forwards nothing; CVI_HTTPReceiveResponse also needs a Location value.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307;
}

// Complete also covers a header cut short by a failed read, and TooLarge also covers memory that
// could not be obtained.
enum class HeaderResult
{
    Complete,
    Closed,
    Cancelled,
    TooLarge,
};

// Reads up to and including the first empty line, one byte at a time so that nothing of the body is taken.
HeaderResult ReceiveHeader(int fd, Buffer* header, volatile int* cancel)
{
    if (!header->Reserve(kInitialHeaderCapacity))
    {
        return HeaderResult::TooLarge;
    }
    // Counts the bytes of the current line without CR and LF, so both CRLF and bare LF endings
    // work. For "A\r\n\r\n" the count is 1 at the first LF and is reset; at the second LF it is
    // still 0 and the header ends.
    int lineLength = 0;
    for (;;)
    {
        char byte = 0;
        ssize_t got = Receive(fd, &byte, 1, cancel);
        if (got == kReceiveCancelled)
        {
            return HeaderResult::Cancelled;
        }
        // A server that closes before the empty line gives no usable header, even if some bytes
        // arrived.
        if (got == 0)
        {
            return HeaderResult::Closed;
        }
        if (got < 0)
        {
            break; // a failed read ends the header; what arrived is parsed
        }
        // Two more bytes are reserved: one for the byte just read and one for the zero written
        // after the loop.
        if (header->size >= CV_HTTP_MAX_HEADER_SIZE || !header->Reserve(header->size + 2))
        {
            return HeaderResult::TooLarge;
        }
        header->data[header->size++] = (uint8_t)byte;
        if (byte == '\n')
        {
            if (lineLength == 0)
            {
                break;
            }
            lineLength = 0;
        }
        else if (byte != '\r')
        {
            ++lineLength;
        }
    }
    header->data[header->size] = 0;
    return HeaderResult::Complete;
}

struct UrlParts
{
    std::string host; // with its port
    std::string path; // without leading slashes
};

int SplitUrl(const char* url, UrlParts* parts)
{
    if (url == nullptr || strncmp(url, "http://", 7) != 0)
    {
        return CV_HTTP_ERROR_BAD_URL;
    }
    if (HasControlCharacters(url))
    {
        // Line breaks in a URL would end the request line and smuggle header lines in.
        CV_Core_Log(CV_LOG_WARNING, "HTTP request: URL '%s' holds control characters.", url);
        return CV_HTTP_ERROR_BAD_URL;
    }
    const char* rest = url + 7;
    const char* slash = strchr(rest, '/');
    size_t hostLength = slash != nullptr ? (size_t)(slash - rest) : strlen(rest);
    // Without a slash the path starts at the terminating zero and is empty; ExchangeOnce then asks
    // for "/".
    const char* path = slash != nullptr ? slash : rest + hostLength;
    while (*path == '/')
    {
        ++path;
    }
    size_t pathLength = strlen(path);
    // The limit holds for each part separately, not for the URL as a whole.
    if (hostLength > CV_HTTP_MAX_URL_PART || pathLength > CV_HTTP_MAX_URL_PART)
    {
        CV_Core_Log(CV_LOG_WARNING,
                    "HTTP request: URL of %d characters is too long (host and path at most %d each).",
                    (int)strlen(url), CV_HTTP_MAX_URL_PART);
        return CV_HTTP_ERROR_URL_TOO_LONG;
    }
    parts->host.assign(rest, hostLength);
    parts->path.assign(path, pathLength);
    return 0;
}

void LogBodyTooLarge(const char* url)
{
    CV_Core_Log(CV_LOG_WARNING, "HTTP response body from '%s' is larger than %d bytes. Closing connection.", url,
                CV_HTTP_MAX_BODY_SIZE);
}

// Reads the body until the server closes; the result is 0 or a negative error.
int ReceiveBody(int fd, Buffer* body, volatile int* cancel)
{
    for (;;)
    {
        // Room for a full chunk and the closing zero is made before the read, so the store after
        // it stays inside the block.
        if (!body->Reserve(body->size + kBodyChunk + 1))
        {
            return CV_HTTP_ERROR_TOO_LARGE;
        }
        ssize_t got = Receive(fd, body->data + body->size, kBodyChunk, cancel);
        if (got == kReceiveCancelled)
        {
            return CV_HTTP_ERROR_CANCELLED;
        }
        if (got == 0)
        {
            return 0;
        }
        if (got < 0)
        {
            // A reset is no end of the body: what arrived may be any part of it.
            return CV_HTTP_ERROR_RECEIVE_FAILED;
        }
        // Tested before the size is raised, so the body never counts more than the maximum even
        // though the last chunk was already read.
        if (body->size + got > CV_HTTP_MAX_BODY_SIZE)
        {
            return CV_HTTP_ERROR_TOO_LARGE;
        }
        body->size += got;
        // The zero is not part of the size; it only lets the body be read as text.
        body->data[body->size] = 0;
    }
}

// One request and response on one connection. Sets *location when the response forwards elsewhere.
int ExchangeOnce(int method, const char* url, const UrlParts& parts, const std::string& headers,
                 const void* body, int body_length, cv_byte_buffer_t* header_out,
                 cv_byte_buffer_t* response_out, volatile int* cancel, std::string* location)
{
    // An empty location tells CVI_HTTPExchange that the result is final, so it must be empty on
    // each early return.
    location->clear();
    const char* methodText = MethodText(method);
    if (methodText == nullptr)
    {
        CV_Core_Report(1, "Unknown http request type (#%d) for url '%s'", method, url);
        return CV_HTTP_ERROR_UNKNOWN_METHOD;
    }
    // The path comes without leading slashes, so exactly one is put in front.
    std::string requestLine = std::string(methodText) + "/" + parts.path + " HTTP/1.0\r\n";

    if (IsCancelled(cancel))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    // Splits the port from the host: "host:8080" gives 8080 and "host", and without a colon port
    // 80 is used. A port without digits becomes 0 and fails in the range test below.
    std::string hostName = parts.host;
    int port = 80;
    size_t colon = hostName.find(':');
    if (colon != std::string::npos)
    {
        port = ParseClampedInt(hostName.c_str() + colon + 1);
        hostName.resize(colon);
    }

    if (IsCancelled(cancel))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    // Asks for IPv4 only, which is what allows the result to be copied into a sockaddr_in. The
    // lookup blocks and cannot be interrupted, so the cancellation is tested right before and
    // after it.
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "Unable to locate host '%s'\n", hostName.c_str());
        return CV_HTTP_ERROR_HOST_NOT_FOUND;
    }
    sockaddr_in address;
    // Copied because freeaddrinfo releases the list. The lookup was given no service, so the port
    // is filled in further down.
    memcpy(&address, found->ai_addr, sizeof(address));
    freeaddrinfo(found);

    if (IsCancelled(cancel))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    Socket socket;
    // Non-blocking mode is what lets each wait go through WaitForSocket and be cancelled.
    // SOCK_CLOEXEC keeps the descriptor out of programs started by this process.
    socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket.fd < 0)
    {
        return CV_HTTP_ERROR_NO_SOCKET;
    }

    if (IsCancelled(cancel))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    // Starts as failed, so a port outside 1 to 65535 takes the same path as a refused connection.
    int connected = -1;
    if (port > 0 && port <= 65535)
    {
        address.sin_port = htons((uint16_t)port);
        connected =
            ConnectSocket(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address), cancel);
    }
    if (connected == 0)
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    if (connected < 0)
    {
        CV_Core_Log(CV_LOG_WARNING, "Connect to '%s' failed.\n", parts.host.c_str());
        return CV_HTTP_ERROR_CONNECT_FAILED;
    }

    if (IsCancelled(cancel))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }
    // The headers must already end with an empty line, since nothing is put between them and the
    // body. A false result means cancelled; send errors surface when the response is read.
    if (!SendAll(socket.fd, requestLine.data(), requestLine.size(), cancel) ||
        !SendAll(socket.fd, headers.data(), headers.size(), cancel) ||
        (body != nullptr && body_length > 0 && !SendAll(socket.fd, body, (size_t)body_length, cancel)))
    {
        return CV_HTTP_ERROR_CANCELLED;
    }

    String forwarded;
    int result =
        CVI_HTTPReceiveResponse(socket.fd, method, url, header_out, response_out, cancel, &forwarded);
    location->assign(forwarded.CStr(), (size_t)forwarded.Length());
    return result;
}
} // namespace

String CVI_GetURLHost(const char* url)
{
    if (url == nullptr || strlen(url) < 7)
    {
        return String();
    }
    const char* rest = url + 7;
    size_t length = strcspn(rest, "/:");
    return String(rest, (int)(length < (size_t)INT_MAX ? length : (size_t)INT_MAX));
}

// Reads the number after the first blank behind "HTTP/": "HTTP/1.1 200 OK" gives 200. The blank
// must lie within 16 characters, which bounds the search; 0 means that no status was found.
int CVI_ParseHTTPStatus(const char* header)
{
    if (header == nullptr)
    {
        return 0;
    }
    const char* version = strstr(header, "HTTP/");
    if (version == nullptr)
    {
        return 0;
    }
    const char* blank = nullptr;
    for (int i = 0; i < 16 && version[i] != 0; ++i)
    {
        if (version[i] == ' ')
        {
            blank = version + i;
            break;
        }
    }
    if (blank == nullptr)
    {
        return 0;
    }
    char code[8];
    int length = 0;
    // Takes at most seven characters, leaving the eighth for the closing zero.
    while (length < 7 && blank[1 + length] != 0 && blank[1 + length] != ' ')
    {
        code[length] = blank[1 + length];
        ++length;
    }
    code[length] = 0;
    return atoi(code);
}

// Reads one response from a connected socket and returns its status or an error code. A location
// is set only for a redirect that names one, and the outputs are left alone in that case, ready
// for the next request. Other statuses, even 404, still deliver header and body.
int CVI_HTTPReceiveResponse(int fd, int method, const char* url, cv_byte_buffer_t* header_out,
                            cv_byte_buffer_t* response_out, volatile int* cancel, String* location)
{
    location->Clear();
    Buffer header;
    switch (ReceiveHeader(fd, &header, cancel))
    {
    case HeaderResult::Cancelled:
        return CV_HTTP_ERROR_CANCELLED;
    case HeaderResult::Closed:
        CV_Core_Log(CV_LOG_WARNING, "Zero length data packet received from '%s'. Closing connection.", url);
        return CV_HTTP_ERROR_NO_HEADER;
    case HeaderResult::TooLarge:
        CV_Core_Log(CV_LOG_WARNING,
                    "HTTP response header from '%s' is larger than %d bytes. Closing connection.", url,
                    CV_HTTP_MAX_HEADER_SIZE);
        return CV_HTTP_ERROR_TOO_LARGE;
    case HeaderResult::Complete:
        break;
    }
    // The text needs its own copy because the header's block is reused for the body further down.
    std::string headerText(reinterpret_cast<const char*>(header.data), (size_t)header.size);
    int status = CVI_ParseHTTPStatus(headerText.c_str());

    if (IsRedirect(status))
    {
        CV_Core_Log(CV_LOG_WARNING, "HTTP forwarding header (status code %d) received.", status);
        std::string forwardTo;
        if (FindHeaderValue(headerText, "Location: ", &forwardTo))
        {
            location->Assign(forwardTo.c_str(), (int)forwardTo.size());
            return status;
        }
    }
    else if (status != 200)
    {
        CV_Core_Log(CV_LOG_WARNING, "Non-OK HTTP header (status code %d):\n%s\n", status, headerText.c_str());
    }

    if (header_out != nullptr)
    {
        uint8_t* copy = static_cast<uint8_t*>(malloc(headerText.size() + 1));
        if (copy != nullptr)
        {
            memcpy(copy, headerText.c_str(), headerText.size() + 1);
            header_out->data = copy;
            // The closing zero is counted here, unlike in the body, so a header of 100 bytes is
            // reported as 101.
            header_out->size = (int32_t)headerText.size() + 1;
            header_out->capacity = header_out->size;
        }
    }

    bool lengthGiven = false;
    int expected = 0;
    std::string lengthText;
    if (FindHeaderValue(headerText, "Content-Length:", &lengthText))
    {
        lengthGiven = true;
        expected = ParseClampedInt(lengthText.c_str());
    }

    // Nobody wants the body, so it is not read, and the length is not compared either.
    if (response_out == nullptr)
    {
        return status;
    }
    // Refuses a body that announces itself as too large before reading any of it. ReceiveBody
    // still checks the real amount, because the length may be absent or wrong.
    if (lengthGiven && method != CV_HTTP_HEAD && expected > CV_HTTP_MAX_BODY_SIZE)
    {
        LogBodyTooLarge(url);
        return CV_HTTP_ERROR_TOO_LARGE;
    }
    // The body continues in the header's block, which is big enough for the first chunks.
    Buffer bodyBuffer;
    bodyBuffer.data = header.data;
    bodyBuffer.capacity = header.capacity;
    // Ownership has moved to bodyBuffer; leaving the pointer here would free the block twice.
    header.data = nullptr;
    // Ends the text at once, so that an empty body reads as an empty string and not as the old
    // header.
    bodyBuffer.data[0] = 0;
    int received = ReceiveBody(fd, &bodyBuffer, cancel);
    // Read before MoveTo, which sets the size back to 0.
    int count = (int)bodyBuffer.size;
    // Done before the errors are examined, so the caller gets what arrived even when the transfer
    // failed.
    bodyBuffer.MoveTo(response_out);
    if (received == CV_HTTP_ERROR_RECEIVE_FAILED)
    {
        CV_Core_Log(CV_LOG_WARNING, "HTTP response from '%s' broke off after %d bytes of its body.", url,
                    count);
        return received;
    }
    if (received == CV_HTTP_ERROR_TOO_LARGE)
    {
        LogBodyTooLarge(url);
        return received;
    }
    if (received != 0)
    {
        return received;
    }
    // A HEAD response announces the length of a body it never sends.
    if (lengthGiven && method != CV_HTTP_HEAD && expected != count)
    {
        CV_Core_Report(1, "Content-Length in header (%d bytes) doesn't match received bytes (%d bytes).",
                       expected, count);
        return CV_HTTP_ERROR_LENGTH_MISMATCH;
    }
    return status;
}

// Sends a request with ready-made headers and follows redirects, with a new connection for each.
// The result is the status of the last response or an error code.
int CVI_HTTPExchange(int method, const char* url, const char* headers, int header_length, const void* body,
                     int body_length, cv_byte_buffer_t* header_out, cv_byte_buffer_t* response_out,
                     volatile int* cancel)
{
    // Cleared before anything can fail, so an early return leaves no data from a previous request.
    ClearOutput(header_out);
    ClearOutput(response_out);
    std::string sentHeaders;
    if (headers != nullptr && header_length > 0)
    {
        sentHeaders.assign(headers, (size_t)header_length);
    }
    if (url == nullptr)
    {
        return CV_HTTP_ERROR_BAD_URL;
    }
    std::string currentUrl = url;
    for (int redirects = 0;; ++redirects)
    {
        UrlParts parts;
        int split = SplitUrl(currentUrl.c_str(), &parts);
        if (split != 0)
        {
            return split;
        }
        std::string location;
        int result = ExchangeOnce(method, currentUrl.c_str(), parts, sentHeaders, body, body_length,
                                  header_out, response_out, cancel, &location);
        if (location.empty())
        {
            return result;
        }
        CV_Core_Log(CV_LOG_INFO, "Forwarding to '%s'..", location.c_str());
        // Tested only after a response that forwards, so a limit of N permits the first request
        // and N more; the redirect after those gives up.
        if (redirects >= CV_HTTP_MAX_REDIRECTS)
        {
            CV_Core_Log(CV_LOG_WARNING, "HTTP request for '%s' was forwarded more than %d times; giving up.",
                        url, CV_HTTP_MAX_REDIRECTS);
            return CV_HTTP_ERROR_TOO_MANY_REDIRECTS;
        }
        // Carries the Host line over to the new server by replacing the old host name with the new
        // one. The replacement covers the whole header block, not just that line.
        ReplaceAll(&sentHeaders, CVI_GetURLHost(currentUrl.c_str()).CStr(),
                   CVI_GetURLHost(location.c_str()).CStr());
        currentUrl = location;
    }
}

int CVI_HTTPRequest(int method, const char* url, const char* content_type, const void* body, int body_length,
                    cv_byte_buffer_t* header_out, cv_byte_buffer_t* response_out, volatile int* cancel)
{
    // Without a body the length is 0, so the Content-Length line below matches what is sent.
    if (body == nullptr || body_length < 0)
    {
        body_length = 0;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    String headers("Accept: */*\r\n");
    // The precisions cut the program's id to 32 and its version to 16 characters.
    headers.AppendFormat("User-Agent: Mozilla/5.0 (%.32s/%.16s; %s)\r\n",
                         program != nullptr ? program->id : "", program != nullptr ? program->version : "",
                         CVI_GetPlatformName(g_cvDevice.platform_id));
    headers.AppendFormat("Content-Length: %d\r\n", body_length);
    headers.Append("Accept-Language: en-us\r\n");
    headers.Append("Host: ");
    headers.Append(CVI_GetURLHost(url).CStr());
    headers.Append("\r\n");
    headers.AppendFormat("Content-Type: %s\r\n",
                         content_type != nullptr ? content_type : "application/octet-stream");
    // CVI_HTTPExchange is not reached on this path, so the outputs are cleared here.
    if (IsCancelled(cancel))
    {
        ClearOutput(header_out);
        ClearOutput(response_out);
        return CV_HTTP_ERROR_CANCELLED;
    }
    // The empty line that ends the header block; without it the server would keep waiting for more
    // headers.
    headers.Append("\r\n");
    return CVI_HTTPExchange(method, url, headers.CStr(), headers.Length(), body, body_length, header_out,
                            response_out, cancel);
}

int CV_Core_SendHTTPRequest(int method, const char* url, const char* content_type, const void* body,
                            int body_length, cv_byte_buffer_t** response, volatile int* cancel)
{
    // The buffer is created before the request and stored for the caller whatever the result, so
    // it is the caller's to release after a failure too. A null response means that the body is
    // not read.
    cv_byte_buffer_t* output = nullptr;
    if (response != nullptr)
    {
        output = CV_Core_CreateByteBuffer(0);
        *response = output;
    }
    return CVI_HTTPRequest(method, url, content_type, body, body_length, nullptr, output, cancel);
}

int CV_Core_SendHTTPRequestEx(int method, const char* url, const char* headers, int header_length,
                              const void* body, int body_length, cv_byte_buffer_t** header_out,
                              cv_byte_buffer_t** response_out, volatile int* cancel)
{
    // Works like CV_Core_SendHTTPRequest, but the caller supplies the complete header block,
    // including the Host line and the closing empty line; nothing is added to it.
    cv_byte_buffer_t* headerOutput = nullptr;
    cv_byte_buffer_t* responseOutput = nullptr;
    if (header_out != nullptr)
    {
        headerOutput = CV_Core_CreateByteBuffer(0);
        *header_out = headerOutput;
    }
    if (response_out != nullptr)
    {
        responseOutput = CV_Core_CreateByteBuffer(0);
        *response_out = responseOutput;
    }
    // Repeated from CVI_HTTPRequest, which this path bypasses.
    if (body == nullptr || body_length < 0)
    {
        body_length = 0;
    }
    return CVI_HTTPExchange(method, url, headers, header_length, body, body_length, headerOutput,
                            responseOutput, cancel);
}
