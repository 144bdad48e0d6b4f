// HTTP responses as a server may send them: header, status, forwarding, Content-Length and body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "cv/Http.h"
#include "cv/Memory.h"

// Writes the input after its first byte into one end of a local socket pair, then lets
// CVI_HTTPReceiveResponse read the other end as if a server had answered. The first byte picks
// HEAD or GET and which output buffers are asked for. The outputs are then tested for size,
// terminator and combination, and a breach traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The whole response must fit the socket pair's buffer, as the reader runs on this same thread.
    if (size < 1 || size > 100000)
    {
        return 0;
    }
    const uint8_t options = data[0];
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        return 0;
    }
    // Asks for 262144 bytes, since nothing reads until the send loop ends and a full buffer would
    // block it for good.
    int bufferSize = 1 << 18;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    size_t done = 1;
    while (done < size)
    {
        ssize_t sent = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            break;
        }
        done += (size_t)sent;
    }
    // Gives the reader an end of stream, without which it could wait for more bytes.
    shutdown(ends[1], SHUT_WR);

    cv_byte_buffer_t header = {};
    cv_byte_buffer_t response = {};
    String location;
    // With options 6 this is a GET with both buffers.
    int method = (options & 1) ? CV_HTTP_HEAD : CV_HTTP_GET;
    int result = CVI_HTTPReceiveResponse(ends[0], method, "http://fuzz/x", (options & 2) ? &header : nullptr,
                                         (options & 4) ? &response : nullptr, nullptr, &location);
    close(ends[0]);
    close(ends[1]);

    // The terminator sits at data[size], so size must stay below capacity.
    if (response.data != nullptr && (response.size < 0 || response.size >= response.capacity ||
                                     response.data[response.size] != 0 || response.size > (int32_t)size))
    {
        __builtin_trap();
    }
    // Here size counts the terminator.
    if (header.data != nullptr && (header.size < 1 || header.size > CV_HTTP_MAX_HEADER_SIZE + 1 ||
                                   header.data[header.size - 1] != 0))
    {
        __builtin_trap();
    }
    if (!location.IsEmpty() && (response.data != nullptr || header.data != nullptr || result < 0))
    {
        __builtin_trap();
    }
    (void)result;
    free(header.data);
    free(response.data);
    return 0;
}
