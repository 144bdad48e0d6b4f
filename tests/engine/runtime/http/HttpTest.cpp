// The HTTP client against a small server run by the test on 127.0.0.1, and http:// files read through it.
#include "../FileTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "cv/Engine.h"
#include "cv/FileSystem.h"
#include "cv/Http.h"
#include "cv/ProgramConfig.h"
#include "cv/cv_api.h"

namespace
{

// A received request cut into three parts. The line endings stay in the head, so tests can compare
// it byte for byte.
struct Request
{
    std::string line; // request line without CR LF
    std::string head; // header lines, the ending empty line included
    std::string body;
};

// One connection at a time: reads a request (header and Content-Length body), records it and lets the
// test's handler answer on the socket; the connection is closed when the handler returns.
class TestServer
{
  public:
    // The handler may close the socket itself and set it to -1.
    using Handler = std::function<void(int& fd, const Request& request)>;

    // Opens the listener on the loopback address and starts the worker last, when listener and
    // port are final. On failure it returns false without a worker, and Stop still closes a socket
    // that was opened.
    bool Start()
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
        {
            return false;
        }
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // a free port chosen by the system
        socklen_t length = sizeof(address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener, 16) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            return false;
        }
        // Port 0 was only a request for a free one; getsockname has replaced it with the real
        // number, which Url needs.
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Run(); });
        return true;
    }

    // Joins the worker before closing the listener, because Run still polls that descriptor. The
    // joinable and -1 checks let it run after a failed Start or a second time.
    void Stop()
    {
        stopping = true;
        if (worker.joinable())
        {
            worker.join();
        }
        if (listener >= 0)
        {
            close(listener);
            listener = -1;
        }
    }

    // Takes effect with the next request read; a handler that is already running goes on with its
    // own copy.
    void SetHandler(Handler next)
    {
        std::lock_guard<std::mutex> guard(lock);
        handler = std::move(next);
    }

    // Returns a copy made under the lock, so a test can index it while the worker may be adding
    // requests.
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }

    // The host can be replaced by another name for this machine, while the port stays that of this
    // server.
    std::string Url(const std::string& path, const char* host = "127.0.0.1") const
    {
        return "http://" + std::string(host) + ":" + std::to_string(port) + path;
    }

    int port = 0;
    // Written by the test's thread and read by the worker in its loop, hence atomic.
    std::atomic<bool> stopping{false};

  private:
    void Run()
    {
        while (!stopping)
        {
            pollfd entry = {listener, POLLIN, 0};
            // Waits at most 20 milliseconds, so the loop sees the stopping flag soon. A plain
            // blocking accept would leave Stop waiting in join when no client connects.
            if (poll(&entry, 1, 20) <= 0)
            {
                continue;
            }
            int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
            {
                continue;
            }
            // A client that connects and then sends nothing for 5 seconds makes recv fail, so it
            // cannot hold the worker, and with it Stop, for good.
            timeval timeout = {5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            Request request;
            if (ReadRequest(fd, &request))
            {
                // The request is recorded before the handler answers, so a test that has its
                // response already finds the request in Requests(). The handler is copied and runs
                // outside the lock; a slow one would otherwise block SetHandler and Requests.
                Handler current;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    requests.push_back(request);
                    current = handler;
                }
                // Calling an empty std::function would throw. With no handler set, the connection
                // is simply closed without an answer.
                if (current)
                {
                    current(fd, request);
                }
            }
            // The handler got fd by reference and may have closed it. Closing the same number
            // twice could hit a descriptor opened since by another thread.
            if (fd >= 0)
            {
                close(fd);
            }
        }
    }

    // Collects bytes up to the empty line, splits them, then reads on until the announced body is
    // complete. Returns false if the client closes, fails or times out first; such a request is
    // not recorded.
    static bool ReadRequest(int fd, Request* request)
    {
        std::string data;
        char buffer[4096];
        size_t end;
        // Searches all the data so far after each recv, so an empty line split over two reads is
        // still found.
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
        {
            ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                return false;
            }
            data.append(buffer, (size_t)got);
        }
        size_t lineEnd = data.find("\r\n");
        request->line = data.substr(0, lineEnd);
        // For "GET /x HTTP/1.0\r\nHost: a\r\n\r\n" lineEnd is 15 and end is 24. The head starts at
        // 17 and is 24 + 4 - 17 = 11 bytes long: "Host: a" and both line ends.
        request->head = data.substr(lineEnd + 2, end + 4 - (lineEnd + 2));
        // The read that completed the header may already have brought part of the body, so those
        // bytes count towards the expected length.
        request->body = data.substr(end + 4);
        size_t at = request->head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", so atoi starts at the number. Without that line
        // no body is waited for.
        size_t expected = at == std::string::npos ? 0 : (size_t)atoi(request->head.c_str() + at + 16);
        while (request->body.size() < expected)
        {
            ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                return false;
            }
            request->body.append(buffer, (size_t)got);
        }
        return true;
    }

    int listener = -1;
    std::thread worker;
    std::mutex lock;
    Handler handler;
    std::vector<Request> requests;
};

// send may take just part of the text, so it is repeated from where it stopped. MSG_NOSIGNAL turns
// a write to a closed connection into an error instead of a SIGPIPE that would end the test
// program; the rest is then dropped silently.
void SendText(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t sent = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return;
        }
        done += (size_t)sent;
    }
}

// A handler that answers every request with the same bytes.
TestServer::Handler Reply(const std::string& response)
{
    // Captures the response by value, because the handler runs later on the worker, when the
    // caller's string may be gone.
    return [response](int& fd, const Request&) { SendText(fd, response); };
}

std::string Ok(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Gives an empty string for a null buffer or null data. It goes by the size and not by a
// terminator, so a zero byte within a body is kept.
std::string Text(const cv_byte_buffer_t* buffer)
{
    return buffer != nullptr && buffer->data != nullptr ? std::string((const char*)buffer->data, buffer->size)
                                                        : std::string();
}

// The exact header block expected from the client when the caller gives none, order included.
// "test/1.2" and "IOS" come from the program id, version and platform set in HttpTest::SetUp.
std::string ClientHeaders(const char* host, int body_length, const char* type)
{
    return "Accept: */*\r\nUser-Agent: Mozilla/5.0 (test/1.2; IOS)\r\nContent-Length: " +
           std::to_string(body_length) + "\r\nAccept-Language: en-us\r\nHost: " + host +
           "\r\nContent-Type: " + type + "\r\n\r\n";
}

// Gives each test a running server and a fixed client identity, so the header lines sent can be
// predicted in full.
class HttpTest : public cvtest::FileTest
{
  protected:
    void SetUp() override
    {
        cvtest::FileTest::SetUp();
        CVI_InitializeApi(CVI_GetApi());
        cv_program_t* program = CVI_GetConfiguredProgram();
        // The id and version appear in the User-Agent line, and ClientHeaders repeats them as
        // literals; change both together.
        snprintf(program->id, sizeof(program->id), "%s", "test");
        snprintf(program->version, sizeof(program->version), "%s", "1.2");
        CVI_SetCurrentProgram(program);
        savedPlatform = g_cvDevice.platform_id;
        g_cvDevice.platform_id = CV_PLATFORM_IOS; // as start-up records it
        ASSERT_TRUE(server.Start());
    }

    void TearDown() override
    {
        // Joins the worker first, so no handler is still answering while the rest of the fixture
        // is taken down.
        server.Stop();
        g_cvDevice.platform_id = savedPlatform;
        // A shutdown signal left raised would cancel the requests of the tests that follow.
        CVI_ResetShutdownSignal();
        cvtest::FileTest::TearDown();
    }

    // A GET through root slot 28; the body lands in *body.
    int Get(const std::string& url, std::string* body = nullptr, volatile int* cancel = nullptr)
    {
        cv_byte_buffer_t* response = nullptr;
        int result =
            CVI_GetApi()->SendHTTPRequest(CV_HTTP_GET, url.c_str(), nullptr, nullptr, 0, &response, cancel);
        EXPECT_NE(response, nullptr); // handed out whatever the result
        if (body != nullptr)
        {
            *body = Text(response);
        }
        // Text has copied the bytes by now, so the buffer can go before the function returns.
        CV_Core_FreeByteBuffer(response);
        return result;
    }

    TestServer server;
    int32_t savedPlatform = 0;
};

TEST_F(HttpTest, GetReturnsTheBodyAndSendsTheDefaultHeaders)
{
    server.SetHandler(Reply(Ok("hello")));
    cv_byte_buffer_t* response = nullptr;
    std::string url = server.Url("///files//a.txt");
    EXPECT_EQ(CV_Core_SendHTTPRequest(CV_HTTP_GET, url.c_str(), nullptr, nullptr, 0, &response, nullptr),
              200);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(Text(response), "hello");
    EXPECT_EQ(response->data[response->size], 0); // a terminator after the data
    CV_Core_FreeByteBuffer(response);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "GET /files//a.txt HTTP/1.0"); // leading slashes folded, inner ones kept
    // No content type and no body were passed, so the client fills in application/octet-stream and
    // a length of 0.
    EXPECT_EQ(requests[0].head, ClientHeaders("127.0.0.1", 0, "application/octet-stream"));
}

TEST_F(HttpTest, PostSendsItsBodyAndTheExtendedCallSendsOwnHeaders)
{
    // Without a Content-Length line the body runs until the server closes the connection, which
    // Run does as soon as this handler returns.
    server.SetHandler(Reply("HTTP/1.0 201 Created\r\nX-Kind: test\r\n\r\nmade"));
    cv_byte_buffer_t* response = nullptr;
    std::string url = server.Url("/submit");
    EXPECT_EQ(
        CV_Core_SendHTTPRequest(CV_HTTP_POST, url.c_str(), "text/plain", "x=1&y=2", 7, &response, nullptr),
        201);
    EXPECT_EQ(Text(response), "made");
    CV_Core_FreeByteBuffer(response);

    // The block passed to the extended call must be complete, with its own Content-Length and
    // ending empty line. The check of the second request's head shows that it is sent unchanged,
    // with none of the default lines added.
    const std::string own = "Host: 127.0.0.1\r\nX-Token: abc\r\nContent-Length: 4\r\n\r\n";
    cv_byte_buffer_t* header = nullptr;
    EXPECT_EQ(CV_Core_SendHTTPRequestEx(CV_HTTP_PUT, url.c_str(), own.c_str(), (int)own.size(), "data", 4,
                                        &header, &response, nullptr),
              201);
    const std::string answered = "HTTP/1.0 201 Created\r\nX-Kind: test\r\n\r\n";
    ASSERT_NE(header, nullptr);
    // Unlike the body buffer, whose terminator lies beyond its size, the header buffer includes
    // it. The next check therefore builds its string from the C text, which stops at that
    // terminator.
    EXPECT_EQ(header->size, (int)answered.size() + 1); // the terminator counts here
    EXPECT_EQ(std::string((const char*)header->data), answered);
    EXPECT_EQ(Text(response), "made");
    CV_Core_FreeByteBuffer(header);
    CV_Core_FreeByteBuffer(response);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "POST /submit HTTP/1.0");
    EXPECT_EQ(requests[0].head, ClientHeaders("127.0.0.1", 7, "text/plain"));
    EXPECT_EQ(requests[0].body, "x=1&y=2");
    EXPECT_EQ(requests[1].line, "PUT /submit HTTP/1.0");
    EXPECT_EQ(requests[1].head, own);
    EXPECT_EQ(requests[1].body, "data");
}

TEST_F(HttpTest, FinalResponsesOtherThanOkKeepTheirStatusAndBody)
{
    // One canned response, the method that asks for it, and the status and body the caller should
    // see.
    struct Case
    {
        std::string response;
        int method;
        int result;
        std::string body;
    };
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", CV_HTTP_GET, 404, "missing"},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\nbroken", CV_HTTP_GET, 500, "broken"},
        // 304 is no forwarding even with a Location line.
        {"HTTP/1.0 304 Not Modified\r\nLocation: http://127.0.0.1:1/x\r\n\r\n", CV_HTTP_GET, 304, ""},
        // A redirect without a Location line is final.
        {"HTTP/1.0 302 Found\r\n\r\nstay", CV_HTTP_GET, 302, "stay"},
        // A HEAD response announces a length it does not send.
        {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", CV_HTTP_HEAD, 200, ""},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.response);
        server.SetHandler(Reply(item.response));
        size_t before = server.Requests().size();
        cv_byte_buffer_t* response = nullptr;
        std::string url = server.Url("/page");
        EXPECT_EQ(CV_Core_SendHTTPRequest(item.method, url.c_str(), nullptr, nullptr, 0, &response, nullptr),
                  item.result);
        EXPECT_EQ(Text(response), item.body);
        CV_Core_FreeByteBuffer(response);
        // Exactly one more request per case shows that none of these answers was followed or tried
        // again.
        EXPECT_EQ(server.Requests().size(), before + 1);
    }
    // The log is counted over all five cases; just the first one answers with 404.
    EXPECT_EQ(CountLines("Non-OK HTTP header (status code 404):"), 1);
}

// /hop/N forwards to /hop/N-1, switching between two names of this host; /hop/0 answers.
void HopHandler(int& fd, const Request& request, int port, int status)
{
    // Skips "GET /hop/" and lets atoi stop at the blank, so "GET /hop/10 HTTP/1.0" gives 10.
    int left = atoi(request.line.c_str() + strlen("GET /hop/"));
    if (left == 0)
    {
        SendText(fd, Ok("arrived"));
        return;
    }
    // Names the host that this request did not use, so a client that kept sending the old Host
    // line would be noticed.
    const char* next =
        request.head.find("Host: localhost\r\n") != std::string::npos ? "127.0.0.1" : "localhost";
    SendText(fd, "HTTP/1.0 " + std::to_string(status) + " Moved\r\nLocation: http://" + next + ":" +
                     std::to_string(port) + "/hop/" + std::to_string(left - 1) + "\r\n\r\nmoved");
}

TEST_F(HttpTest, RedirectsAreFollowedTenTimesAndTheEleventhIsRefused)
{
    for (int status : {301, 302, 303, 307})
    {
        SCOPED_TRACE(status);
        int port = server.port;
        // Port and status are captured by value, since the server keeps the handler after this
        // round of the loop has ended.
        server.SetHandler([port, status](int& fd, const Request& request)
                          { HopHandler(fd, request, port, status); });
        size_t before = server.Requests().size();
        std::string body;
        EXPECT_EQ(Get(server.Url("/hop/10"), &body), 200);
        EXPECT_EQ(body, "arrived");
        auto requests = server.Requests();
        // /hop/10 down to /hop/0 makes 11 requests: the first one and ten forwardings. ASSERT
        // stops here on a smaller count, because the loop below indexes all 11.
        ASSERT_EQ(requests.size(), before + 11);
        for (size_t i = 0; i < 11; ++i)
        {
            // The Host line follows the forwarded URL's host.
            EXPECT_NE(
                requests[before + i].head.find(i % 2 == 0 ? "Host: 127.0.0.1\r\n" : "Host: localhost\r\n"),
                std::string::npos);
        }
    }
    EXPECT_EQ(CountLines("HTTP forwarding header (status code 302) received."), 10);
    // Each run of ten forwardings alternates the two names, starting with localhost, so 5 go
    // there; four status codes make 20. This has to be counted before the /hop/11 request adds
    // more.
    EXPECT_EQ(CountLines("Forwarding to 'http://localhost:"), 20);

    size_t before = server.Requests().size();
    std::string body;
    EXPECT_EQ(Get(server.Url("/hop/11"), &body), CV_HTTP_ERROR_TOO_MANY_REDIRECTS);
    // The redirect answers carried the body "moved", but none of it reaches the caller.
    EXPECT_EQ(body, "");
    EXPECT_EQ(server.Requests().size(), before + 11); // the eleventh forwarding is never requested
    EXPECT_EQ(CountLines("was forwarded more than 10 times"), 1);
}

TEST_F(HttpTest, BrokenResponsesFail)
{
    struct Case
    {
        const char* name;
        TestServer::Handler handler;
        int result;
        std::string body; // what the output keeps
    };
    // A length mismatch, short or long, still hands over the bytes that arrived, while a response
    // whose header never ended leaves the output empty.
    const Case cases[] = {
        {"short body", Reply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'a')),
         CV_HTTP_ERROR_LENGTH_MISMATCH, std::string(40, 'a')},
        {"long body", Reply("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nabc"), CV_HTTP_ERROR_LENGTH_MISMATCH,
         "abc"},
        {"closed before the header ended", Reply("HTTP/1.0 200 OK\r\nContent-"), CV_HTTP_ERROR_NO_HEADER, ""},
        {"nothing at all", Reply(""), CV_HTTP_ERROR_NO_HEADER, ""},
        {"reset during the body",
         [](int& fd, const Request&)
         {
             SendText(fd, "HTTP/1.0 200 OK\r\n\r\npartial");
             // Gives the client time to read the header before the reset, which could otherwise
             // discard data still unread and turn the result into another error.
             usleep(100 * 1000);
             // Lingering switched on with a time of 0 makes close reset the connection. A normal
             // close would look like the proper end of a body that has no announced length.
             linger reset = {1, 0};
             setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
             close(fd);
             // Tells Run that the socket is already closed.
             fd = -1;
         },
         CV_HTTP_ERROR_RECEIVE_FAILED, ""},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        server.SetHandler(item.handler);
        std::string body;
        EXPECT_EQ(Get(server.Url("/x"), &body), item.result);
        // The text for the reset case is not compared.
        if (item.result != CV_HTTP_ERROR_RECEIVE_FAILED) // how much of it arrived before the reset varies
        {
            EXPECT_EQ(body, item.body);
        }
    }
    EXPECT_EQ(CountLines("Content-Length in header (100 bytes) doesn't match received bytes (40 bytes)."), 1);
}

TEST_F(HttpTest, HeaderSizeIsCapped)
{
    // Just below the cap: the whole header, ending empty line included, is CV_HTTP_MAX_HEADER_SIZE bytes.
    const std::string start = "HTTP/1.0 200 OK\r\nX-Pad: ";
    const std::string end = "\r\nContent-Length: 2\r\n\r\n";
    // The padding is whatever start and end leave free, so the three parts add up to the cap
    // exactly. The "ok" sent after it belongs to the body and does not count.
    std::string fits = start + std::string(CV_HTTP_MAX_HEADER_SIZE - start.size() - end.size(), 'p') + end;
    ASSERT_EQ(fits.size(), (size_t)CV_HTTP_MAX_HEADER_SIZE);
    server.SetHandler(Reply(fits + "ok"));
    std::string body;
    EXPECT_EQ(Get(server.Url("/big"), &body), 200);
    EXPECT_EQ(body, "ok");

    // One more padding byte makes the header cap + 1 bytes long, the smallest size that must be
    // refused.
    std::string over =
        start + std::string(CV_HTTP_MAX_HEADER_SIZE - start.size() - end.size() + 1, 'p') + end;
    server.SetHandler(Reply(over + "ok"));
    EXPECT_EQ(Get(server.Url("/big"), &body), CV_HTTP_ERROR_TOO_LARGE);
    EXPECT_EQ(body, "");

    // A header that never ends stops at the cap too.
    server.SetHandler(
        [](int& fd, const Request&)
        {
            SendText(fd, "HTTP/1.0 200 OK\r\nX-Pad: ");
            std::string block(4096, 'q');
            // Up to 64 * 4096 = 262144 bytes without an empty line. Once the client closes,
            // SendText returns early and the remaining rounds do nothing lasting.
            for (int i = 0; i < 64; ++i)
            {
                SendText(fd, block);
            }
        });
    EXPECT_EQ(Get(server.Url("/endless"), &body), CV_HTTP_ERROR_TOO_LARGE);
}

// A server that keeps sending does not make the game hold its body without end.
TEST_F(HttpTest, BodySizeIsCapped)
{
    // A body of exactly the cap is still accepted; the first case below announces one byte more.
    const std::string fits(CV_HTTP_MAX_BODY_SIZE, 'b');
    server.SetHandler(Reply(Ok(fits)));
    std::string body;
    EXPECT_EQ(Get(server.Url("/fits"), &body), 200);
    EXPECT_EQ(body.size(), fits.size());

    struct Case
    {
        const char* name;
        TestServer::Handler handler;
    };
    // The first case sends a single byte, so it must be refused by the announced number alone;
    // reading on would end in a length mismatch instead. The second announces nothing, so the
    // client has to count what it receives.
    const Case cases[] = {
        {"announced beyond the cap",
         Reply("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(CV_HTTP_MAX_BODY_SIZE + 1) + "\r\n\r\nb")},
        {"without end",
         [](int& fd, const Request&)
         {
             SendText(fd, "HTTP/1.0 200 OK\r\n\r\n");
             const std::string block(1 << 16, 'e');
             // Runs cap / 65536 + 2 times, so the total passes the cap even when the cap is no
             // multiple of the block size.
             for (int sent = 0; sent <= CV_HTTP_MAX_BODY_SIZE / (int)block.size() + 1; ++sent)
             {
                 SendText(fd, block);
             }
         }},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        server.SetHandler(item.handler);
        EXPECT_EQ(Get(server.Url("/big"), &body), CV_HTTP_ERROR_TOO_LARGE);
    }
    // Both cases use the same URL, hence two equal lines.
    EXPECT_EQ(CountLines("HTTP response body from '" + server.Url("/big") + "' is larger than " +
                         std::to_string(CV_HTTP_MAX_BODY_SIZE) + " bytes. Closing connection."),
              2);
}

TEST_F(HttpTest, UnusableRequestsAreRefusedBeforeAnyConnection)
{
    server.SetHandler(Reply(Ok("reached")));
    // One character over the limit, not counting the slash. The longest path accepted at the end
    // of this test has exactly CV_HTTP_MAX_URL_PART characters after its slash.
    const std::string longPath = "/" + std::string(CV_HTTP_MAX_URL_PART + 1, 'p');
    const std::string longHost = "http://" + std::string(CV_HTTP_MAX_URL_PART + 1, 'h') + "/x";
    struct Case
    {
        int method;
        std::string url;
        int result;
    };
    // The URL with a line break would otherwise put a header line of its own into the request. The
    // methods 0 and 6 come with a good URL, so the method alone is the reason for the refusal.
    const Case cases[] = {
        {CV_HTTP_GET, "https://127.0.0.1/x", CV_HTTP_ERROR_BAD_URL},
        {CV_HTTP_GET, "ftp://127.0.0.1/x", CV_HTTP_ERROR_BAD_URL},
        {CV_HTTP_GET, "", CV_HTTP_ERROR_BAD_URL},
        {CV_HTTP_GET, server.Url("/a\r\nX-Injected: 1"), CV_HTTP_ERROR_BAD_URL},
        {CV_HTTP_GET, server.Url(longPath), CV_HTTP_ERROR_URL_TOO_LONG},
        {CV_HTTP_GET, longHost, CV_HTTP_ERROR_URL_TOO_LONG},
        {0, server.Url("/x"), CV_HTTP_ERROR_UNKNOWN_METHOD},
        {6, server.Url("/x"), CV_HTTP_ERROR_UNKNOWN_METHOD},
    };
    for (const Case& item : cases)
    {
        // Shortens the trace, since two of the URLs are longer than the limit for a URL part.
        SCOPED_TRACE(item.url.substr(0, 60));
        cv_byte_buffer_t* response = nullptr;
        EXPECT_EQ(
            CV_Core_SendHTTPRequest(item.method, item.url.c_str(), nullptr, nullptr, 0, &response, nullptr),
            item.result);
        EXPECT_EQ(Text(response), "");
        CV_Core_FreeByteBuffer(response);
    }
    // A null URL is an ordinary bad URL, and the response output may be null as well.
    EXPECT_EQ(CV_Core_SendHTTPRequest(CV_HTTP_GET, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              CV_HTTP_ERROR_BAD_URL);
    EXPECT_EQ(CountLines("[POPUP] Unknown http request type (#6) for url 'http://127.0.0.1:"), 1);
    // An empty list shows that the refusals came from the client itself; the server would have
    // answered "reached".
    EXPECT_TRUE(server.Requests().empty());

    // The longest path still goes out.
    const std::string longest = "/" + std::string(CV_HTTP_MAX_URL_PART, 'p');
    EXPECT_EQ(Get(server.Url(longest)), 200);
    // Stops the test before the next line indexes an empty list.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].line, "GET " + longest + " HTTP/1.0");
}

TEST_F(HttpTest, UnreachableHostsFail)
{
    // A port that was just free: nothing listens there.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // getsockname has written the port the system picked into address, so the URL can be built
    // before the probe is closed.
    std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    close(probe);

    EXPECT_EQ(Get(closed), CV_HTTP_ERROR_CONNECT_FAILED);
    EXPECT_EQ(Get("http://127.0.0.1:0/x"), CV_HTTP_ERROR_CONNECT_FAILED);
    // 70000 does not fit a 16-bit port, whose highest value is 65535. It is reported as a failed
    // connect and not as a bad URL.
    EXPECT_EQ(Get("http://127.0.0.1:70000/x"), CV_HTTP_ERROR_CONNECT_FAILED);
    // An empty host fails earlier, when the name is looked up, so it is missing from the three
    // "Connect to" lines counted below.
    EXPECT_EQ(Get("http:///x"), CV_HTTP_ERROR_HOST_NOT_FOUND);
    EXPECT_EQ(CountLines("Connect to '127.0.0.1:"), 3);
    EXPECT_EQ(CountLines("Unable to locate host ''"), 1);
}

TEST_F(HttpTest, CancellationStopsARequest)
{
    // Static, so the handler can use it without capturing it; volatile to match the type of the
    // cancel parameter.
    static volatile int flag = 0;
    std::atomic<bool> gone{false};
    // Sends a first part, raises the flag, then trickles the rest for a few seconds.
    server.SetHandler(
        [&gone](int& fd, const Request&)
        {
            SendText(fd, "HTTP/1.0 200 OK\r\nContent-Length: 60\r\n\r\nfirst part");
            // The request reads the flag on the test's thread.
            __atomic_store_n(const_cast<int*>(&flag), 1, __ATOMIC_RELEASE);
            // The 10 bytes of "first part" and 50 single ones make up the announced 60, over about
            // 3 seconds. A client that ignored the flag would thus end with a complete 200
            // response, not with an error.
            for (int i = 0; i < 50; ++i)
            {
                usleep(60 * 1000);
                if (send(fd, "x", 1, MSG_NOSIGNAL) <= 0)
                {
                    gone = true;
                    return;
                }
            }
        });
    flag = 0;
    EXPECT_EQ(Get(server.Url("/slow"), nullptr, &flag), CV_HTTP_ERROR_CANCELLED);
    EXPECT_EQ(server.Requests().size(), 1u);

    // Raised before the call: nothing is sent.
    flag = 1;
    EXPECT_EQ(Get(server.Url("/slow"), nullptr, &flag), CV_HTTP_ERROR_CANCELLED);
    flag = 0;
    CV_Core_SignalShutdown(); // acts on every request
    // The request's own flag is 0 here and the next call passes none, so both are stopped by the
    // shutdown signal alone.
    EXPECT_EQ(Get(server.Url("/slow"), nullptr, &flag), CV_HTTP_ERROR_CANCELLED);
    EXPECT_EQ(Get(server.Url("/slow"), nullptr, nullptr), CV_HTTP_ERROR_CANCELLED);
    CVI_ResetShutdownSignal();
    // Still the one request from the first part: the three cancelled calls after it never reached
    // the server.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpHelperTest, StatusAndHostAreParsed)
{
    struct StatusCase
    {
        const char* header;
        int status;
    };
    // The version text is found even after other words, and the status is the number behind the
    // next blank. Anything without that pattern, null included, gives 0.
    const StatusCase statuses[] = {
        {"HTTP/1.0 200 OK\r\n", 200},
        {"HTTP/1.1 404 Not Found\r\n", 404},
        {"garbage HTTP/1.0 302\r\n", 302},
        {"HTTP/1.0 99999999 x", 9999999},      // at most 7 digits
        {"HTTP/1.0123456789ABCDEF 200 OK", 0}, // no blank within 16 characters
        {"HTTP/1.0", 0},
        {"ICY 200 OK", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const StatusCase& item : statuses)
    {
        EXPECT_EQ(CVI_ParseHTTPStatus(item.header), item.status) << (item.header ? item.header : "null");
    }

    struct HostCase
    {
        const char* url;
        const char* host;
    };
    // The host ends at the port, at the path or at the end of the text. A URL with nothing after
    // "://", one without it, and null all give an empty host.
    const HostCase hosts[] = {
        {"http://example.com/a/b", "example.com"},
        {"http://example.com:8080/a", "example.com"},
        {"http://example.com", "example.com"},
        {"http://", ""},
        {"http", ""},
        {nullptr, ""},
    };
    for (const HostCase& item : hosts)
    {
        EXPECT_STREQ(CVI_GetURLHost(item.url).CStr(), item.host) << (item.url ? item.url : "null");
    }
}

// Skips names that begin with a dot, which covers "." and "..". A directory that cannot be opened
// gives an empty list. The order is whatever readdir delivers, so compare lists of more than one
// name with care.
std::vector<std::string> Names(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str()))
    {
        while (dirent* item = readdir(dir))
        {
            if (item->d_name[0] != '.')
            {
                names.emplace_back(item->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Reads in blocks of 64 bytes until Read returns 0 and ignores file->size, so it checks the
// content independently of the size.
std::string ReadFile(CVFileSystem::File* file)
{
    std::string text;
    char buffer[64];
    uint64_t got;
    while ((got = file->Read(buffer, sizeof(buffer))) > 0)
    {
        text.append(buffer, (size_t)got);
    }
    return text;
}

TEST_F(HttpTest, HttpFilesAreDownloadedThroughTheClient)
{
    // URLs with a port are no valid paths of the file sub-table, so the test asks the http:// system itself.
    CVFileSystem::System* http = CVI_GetFileSystem(CV_SCHEME_HTTP);
    // The http system returns files that belong to the cache system, as their index shows, so they
    // are closed through the cache.
    CVFileSystem::System* cache = CVI_GetFileSystem(CV_SCHEME_CACHE);
    ASSERT_NE(http, nullptr);
    server.SetHandler(
        [](int& fd, const Request& request)
        {
            if (request.line == "GET /data/level.xml HTTP/1.0")
            {
                SendText(fd, Ok("<level size=\"3\"/>"));
            }
            else if (request.line == "GET /data/cut.xml HTTP/1.0")
            {
                // Announces 500 bytes but sends 6, which the client reports as a length mismatch.
                SendText(fd, "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<level");
            }
            else
            {
                SendText(fd, "HTTP/1.0 404 Not Found\r\n\r\nno");
            }
        });

    std::string url = server.Url("/data/level.xml");
    // The first round downloads the file and the second must find it in the cache. Both have to
    // give the same 17 bytes.
    for (int round = 0; round < 2; ++round)
    {
        CVFileSystem::File* file = http->OpenFile(CV_SCHEME_HTTP, url.c_str(), 1);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->index, (uint32_t)CV_SCHEME_CACHE);
        EXPECT_EQ(file->size, 17u);
        EXPECT_EQ(ReadFile(file), "<level size=\"3\"/>");
        EXPECT_TRUE(cache->CloseFile(file));
    }
    EXPECT_EQ(server.Requests().size(), 1u); // the second open came from the cache
    // Reads the cache file directly from disk, past both file systems.
    EXPECT_EQ(cvtest::ReadText(CVFileSystem::HTTPSystem::GetCachePath(url.c_str()).CStr()),
              "<level size=\"3\"/>");
    EXPECT_EQ(http->OpenFile(CV_SCHEME_HTTP, url.c_str(), 2), nullptr); // read-only

    // A cut-off download and a missing file leave nothing in the cache, and are asked for again.
    for (const char* path : {"/data/cut.xml", "/data/none.xml"})
    {
        SCOPED_TRACE(path);
        std::string failing = server.Url(path);
        size_t before = server.Requests().size();
        EXPECT_EQ(http->OpenFile(CV_SCHEME_HTTP, failing.c_str(), 1), nullptr);
        EXPECT_FALSE(http->FileExists(CV_SCHEME_HTTP, failing.c_str()));
        // The failed open and the existence check each cause a request of their own, since a
        // failure is not remembered.
        EXPECT_EQ(server.Requests().size(), before + 2);
    }
    std::string cached = CVFileSystem::HTTPSystem::GetCachePath(url.c_str()).CStr();
    // The cache directory must hold just the file for level.xml, named by what follows the last
    // slash of its cache path. Any remainder of the two failed downloads would show up as another
    // name.
    EXPECT_EQ(Names(user + "/cache"), std::vector<std::string>{cached.substr(cached.rfind('/') + 1)});
}

TEST_F(HttpTest, CacheFileThatCannotBeWrittenWholeIsNeverServed)
{
    CVFileSystem::System* http = CVI_GetFileSystem(CV_SCHEME_HTTP);
    ASSERT_NE(http, nullptr);
    // The small body fails only when the stream is flushed, the large one already inside the write.
    for (size_t size : {size_t(100), size_t(20000)})
    {
        SCOPED_TRACE(size);
        server.SetHandler(Reply(Ok(std::string(size, 'z'))));
        std::string url = server.Url("/big" + std::to_string(size) + ".bin");
        // A full disk, as the process sees it: writes beyond 16 bytes fail.
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error that the cache code can handle.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        // Copies the old limits and lowers just the soft one. The hard limit stays, so the process
        // may raise the soft limit again afterwards.
        rlimit small = saved;
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        CVFileSystem::File* file = http->OpenFile(CV_SCHEME_HTTP, url.c_str(), 1);
        // The limit holds for the whole process, so it is lifted right after the open and before
        // any check that may write output to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_EQ(file, nullptr);
        // Reached with a file only if the check above failed; it is then closed so that it does
        // not stay open for the rest of the test.
        if (file != nullptr)
        {
            CVI_GetFileSystem(CV_SCHEME_CACHE)->CloseFile(file);
        }
        // The part that could be written must be gone as well, or the next open would take it for
        // a finished download.
        EXPECT_TRUE(Names(user + "/cache").empty());

        // Once the disk has room the file is downloaded again and served whole.
        file = http->OpenFile(CV_SCHEME_HTTP, url.c_str(), 1);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadFile(file), std::string(size, 'z'));
        CVI_GetFileSystem(CV_SCHEME_CACHE)->CloseFile(file);
        // Empties the cache and creates the directory again, so the next size starts with no names
        // in it and has a place to write.
        cvtest::RemoveTree(user + "/cache");
        cvtest::MakeDirectories(user + "/cache");
    }
    // Two sizes with one failed and one good open each make 4 requests. A smaller count would mean
    // that a cut-off cache file had been served.
    EXPECT_EQ(server.Requests().size(), 4u);
}

} // namespace
