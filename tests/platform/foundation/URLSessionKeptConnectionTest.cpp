#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/LoopbackServer.h"

namespace {

// A server that promises to keep each connection (HTTP/1.1 without "Connection: close") and then
// closes it right after its one answer: the client's kept connection dies while it sits idle.
class ClosingServer {
public:
    ClosingServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(m_listener, 8), 0);
        EXPECT_EQ(getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~ClosingServer()
    {
        // Wakes the blocked accept().
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }

    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/kept"; }
    [[nodiscard]] int closedConnections() const { return m_closed; }

private:
    void serve()
    {
        for (;;) {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = read(connection, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
            EXPECT_EQ(write(connection, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
            close(connection);
            ++m_closed;
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_closed { 0 };
    std::thread m_thread;
};

// A server that keeps its connections and tells when "/seen" was asked for. Never destroyed: a
// server that keeps connections must outlive the session's kept handles.
class KeepingServer {
public:
    static KeepingServer& shared()
    {
        static KeepingServer* server = new KeepingServer;
        return *server;
    }

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }

    // Waits on the calling thread, without turning the main loop.
    bool waitUntilSeen(std::chrono::seconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_seen; });
    }

private:
    KeepingServer()
    {
        m_server.keepConnectionsAlive();
        m_server.get("/hello", [](const LoopbackRequest&, LoopbackReply& reply) { reply.setContent("hello", "text/plain"); });
        m_server.get("/seen", [this](const LoopbackRequest&, LoopbackReply& reply) {
            {
                std::lock_guard lock(m_mutex);
                m_seen = true;
            }
            m_changed.notify_all();
            reply.setContent("seen", "text/plain");
        });
        m_server.start();
    }

    LoopbackServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_seen = false;
};

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

class URLSessionKeptConnectionTest : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    std::optional<URLResult> sendAndWait(const std::string& url)
    {
        std::optional<URLResult> result;
        URLSession::shared().sendAsynchronous(URLRequest(URL::fromString(url), 5), [&](URLResult outcome) { result = std::move(outcome); });
        RunLoop::main().runUntil([&] { return result.has_value(); }, 5);
        return result;
    }

    ClosingServer m_server;
};

TEST_F(URLSessionKeptConnectionTest, AKeptConnectionClosedByTheServerIsReplacedAndTheIdleLoopSleeps)
{
    // Each round leaves an idle connection that the server has closed. The next request must get a
    // working connection (often on the same descriptor number), whether the loop saw the close first
    // or curl finds it dead on reuse; and a closed idle connection must not keep waking the loop.
    for (int round = 1; round <= 4; ++round) {
        const auto result = sendAndWait(m_server.url());
        ASSERT_TRUE(result.has_value()) << "round " << round;
        ASSERT_TRUE(result->ok()) << "round " << round << ": " << result->error->description;
        EXPECT_EQ(result->body, "ok");
        if (round % 2 == 1) {
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return m_server.closedConnections() == round; }, 5));
        } else {
            // The close happens while the loop stands still: only curl's own look at the connection
            // on reuse can find it.
            while (m_server.closedConnections() < round)
                std::this_thread::yield();
        }
        if (round == 3) {
            // Idle with a dead connection parked: the loop sleeps through it, it does not spin.
            const double before = processSeconds();
            RunLoop::main().runFor(0.2);
            EXPECT_LT(processSeconds() - before, 0.1);
        }
    }
}

TEST_F(URLSessionKeptConnectionTest, ARequestMadeOnTheMainThreadGoesOutBeforeTheLoopTurns)
{
    // The first request leaves a kept connection; the second must reach the server while the main
    // thread does something else, so that the server's work overlaps the caller's.
    KeepingServer& server = KeepingServer::shared();
    const auto first = sendAndWait(server.url("/hello"));
    ASSERT_TRUE(first && first->ok());
    std::optional<URLResult> result;
    URLSession::shared().sendAsynchronous(URLRequest(URL::fromString(server.url("/seen")), 5),
        [&](URLResult outcome) { result = std::move(outcome); });
    EXPECT_TRUE(server.waitUntilSeen(std::chrono::seconds(5)));
    EXPECT_FALSE(result.has_value()) << "the completion waits for the loop";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
    EXPECT_EQ(result->body, "seen");
}
