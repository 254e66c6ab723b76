#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"

namespace {

// A loopback HTTP server on a free port of 127.0.0.1, running on its own thread.
class LoopbackServer {
public:
    LoopbackServer()
    {
        m_server.set_tcp_nodelay(true);
        // Room for the held requests of a test beside its quick ones; no idle keep-alive
        // connection holds a worker (or the end of the test) for seconds.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        m_server.set_keep_alive_max_count(1);
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Test", "one");
            response.set_content("hello", "text/plain");
        });
        m_server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Method", request.method);
            response.set_header("X-Multi", request.get_header_value("X-Multi"));
            response.set_content(request.body, "application/octet-stream");
        });
        m_server.Get("/query", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_param_value("category"), "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("missing", "text/plain");
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        m_server.Get("/twice", [](const httplib::Request&, httplib::Response& response) {
            response.headers.emplace("X-Twice", "a");
            response.headers.emplace("X-Twice", "b");
            response.set_content("", "text/plain");
        });
        // Answers late: long after any time-out a test uses, or as soon as the test ends.
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(3), [this] { return m_stopping; });
            response.set_content("late", "text/plain");
        });
        // Debian's compiled cpp-httplib listens with a backlog of 5: a burst of connections beyond
        // that waits a second for the SYN to be resent. Listening again widens the backlog.
        int listener = -1;
        m_server.set_socket_options([&listener](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listener = socket;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (listener >= 0)
            ::listen(listener, 128);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only ends a server that is already running.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~LoopbackServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }

    [[nodiscard]] std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
};

URLRequest requestFor(const std::string& url, double timeout = 5)
{
    return URLRequest(URL::fromString(url), timeout);
}

// A port of 127.0.0.1 that nothing listens on.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

class URLSessionTest : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    // Sends asynchronously and turns the main loop until the completion ran.
    URLResult sendAndWait(const URLRequest& request)
    {
        std::optional<URLResult> result;
        bool onMain = false;
        URLSession::shared().sendAsynchronous(request, [&](const URLResult& outcome) {
            onMain = isMainThread();
            result = outcome;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
        EXPECT_TRUE(onMain);
        return result.value_or(URLResult {});
    }

    LoopbackServer m_server;
};

TEST_F(URLSessionTest, SynchronousGetGivesStatusHeadersAndBody)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/hello")));
    ASSERT_TRUE(result.ok()) << result.error->description;
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->valueForHeaderField("x-test"), "one");
    EXPECT_EQ(result.response->valueForHeaderField("Content-Type"), "text/plain");
    EXPECT_EQ(result.body, "hello");
}

TEST_F(URLSessionTest, NotFoundIsAResponseNotAnError)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/missing")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.response->statusCode, 404);
    EXPECT_EQ(result.body, "missing");
}

TEST_F(URLSessionTest, RedirectsAreFollowedAndOnlyTheLastAnswersFieldsKept)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/redirect")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.body, "hello");
    EXPECT_EQ(result.response->url, m_server.url("/hello"));
    EXPECT_FALSE(result.response->valueForHeaderField("Location"));
}

TEST_F(URLSessionTest, RepeatedAnswerFieldsAreJoined)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/twice")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.response->valueForHeaderField("X-Twice"), "a, b");
}

TEST_F(URLSessionTest, PostSendsTheBodyAndAddedHeaderValues)
{
    URLRequest request = requestFor(m_server.url("/echo"));
    request.setMethod("POST");
    const std::string body("bytes\0with zero", 15);
    request.setBody(body);
    request.addValue("a", "X-Multi");
    request.addValue("b", "x-multi");
    EXPECT_EQ(request.valueForHeaderField("X-MULTI"), "a,b");

    const URLResult sync = URLSession::shared().sendSynchronous(request);
    ASSERT_TRUE(sync.ok());
    EXPECT_EQ(sync.body, body);
    EXPECT_EQ(sync.response->valueForHeaderField("X-Method"), "POST");
    EXPECT_EQ(sync.response->valueForHeaderField("X-Multi"), "a,b");

    const URLResult async = sendAndWait(request);
    ASSERT_TRUE(async.ok());
    EXPECT_EQ(async.body, body);
    EXPECT_EQ(async.response->valueForHeaderField("X-Multi"), "a,b");
}

TEST_F(URLSessionTest, EscapedQueryValueReachesTheServerWhole)
{
    const std::string value = "A&B=C+D #1 100% 太阳镜";
    const std::string url = URLEscaping::escapeWholeURL(m_server.url("/query?category=" + URLEscaping::escapeQueryValue(value)));
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(url));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.body, value);
}

TEST_F(URLSessionTest, TimeOutAndRefusedConnectionAreErrors)
{
    struct Case {
        std::string url;
        int code;
    };
    const Case cases[] = {
        { m_server.url("/slow"), 28 },
        { "http://127.0.0.1:" + std::to_string(closedPort()) + "/", 7 },
    };
    for (const auto& c : cases) {
        const URLResult sync = URLSession::shared().sendSynchronous(requestFor(c.url, 0.3));
        ASSERT_TRUE(sync.error) << c.url;
        EXPECT_EQ(sync.error->code, c.code) << c.url;
        EXPECT_FALSE(sync.error->description.empty());
        EXPECT_FALSE(sync.ok());

        const URLResult async = sendAndWait(requestFor(c.url, 0.3));
        ASSERT_TRUE(async.error) << c.url;
        EXPECT_EQ(async.error->code, c.code) << c.url;
    }
}

TEST_F(URLSessionTest, RequestWithoutURLFailsWithBadURL)
{
    const URLRequest request(URL::fromString("not a url"));
    const URLResult sync = URLSession::shared().sendSynchronous(request);
    ASSERT_TRUE(sync.error);
    EXPECT_EQ(sync.error->code, URLError::kBadURL);
    const URLResult async = sendAndWait(request);
    ASSERT_TRUE(async.error);
    EXPECT_EQ(async.error->code, URLError::kBadURL);
}

TEST_F(URLSessionTest, ManyAsynchronousRequestsRunSideBySide)
{
    // Eight requests that only end when the server is released, plus quick ones that must not wait
    // for them.
    std::vector<std::shared_ptr<URLTask>> slow;
    int slowDone = 0;
    for (int i = 0; i < 8; ++i)
        slow.push_back(URLSession::shared().sendAsynchronous(requestFor(m_server.url("/slow")), [&](const URLResult&) { ++slowDone; }));

    int quickDone = 0;
    int quickOk = 0;
    for (int i = 0; i < 20; ++i) {
        URLSession::shared().sendAsynchronous(requestFor(m_server.url("/hello")), [&](const URLResult& result) {
            ++quickDone;
            quickOk += result.ok() && result.body == "hello";
        });
    }
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return quickDone == 20; }, 5));
    EXPECT_EQ(quickOk, 20);
    EXPECT_EQ(slowDone, 0);
    for (auto& task : slow)
        task->cancel();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return slowDone == 8; }, 5));
}

TEST_F(URLSessionTest, CancellationEndsOnceWithCancelledOnTheMainThread)
{
    int calls = 0;
    std::optional<URLResult> result;
    bool onMain = false;
    auto task = URLSession::shared().sendAsynchronous(requestFor(m_server.url("/slow")), [&](const URLResult& outcome) {
        ++calls;
        onMain = isMainThread();
        result = outcome;
    });
    EXPECT_FALSE(task->isCancelled());
    std::thread([task] { task->cancel(); }).join();
    EXPECT_TRUE(task->isCancelled());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, URLError::kCancelled);
    EXPECT_TRUE(task->isFinished());

    task->cancel();
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(URLSessionTest, CancelBeforeTheCompletionRanWinsEvenOverAQuickAnswer)
{
    // Whether or not the transfer has already ended on the session's thread, a cancel made before
    // the completion ran ends the request as cancelled.
    for (int i = 0; i < 5; ++i) {
        std::optional<URLResult> result;
        auto task = URLSession::shared().sendAsynchronous(requestFor(m_server.url("/hello")), [&](const URLResult& outcome) { result = outcome; });
        if (i > 0)
            std::this_thread::yield();
        task->cancel();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, URLError::kCancelled);
    }
}
