/*
 * Checks what a server's answers and a request's address can make URLSession do. RedirectingServer
 * sends redirects whose Location points back to itself, by absolute or relative path, or to
 * OtherOrigin, which records every request it receives. The tests require that a request with a
 * body is never carried to another origin, that same-origin redirects keep or drop method and body
 * by status, that a request can decline to follow, and that only web addresses load. Every case is
 * sent both synchronously and through the main run loop.
 */
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

// What a server's answer may make the session do: where a request may be sent on, and what an
// address handed out by a server may read.

namespace {

// Counts what reaches it: a request that arrives here left its first server's origin.
class OtherOrigin {
public:
    OtherOrigin()
    {
        // One handler serves GET and POST on any path, so any request that reaches this server is
        // recorded.
        const auto record = [this](const LoopbackRequest& request, LoopbackReply& reply) {
            // The server answers on its own thread while tests call received() on the main thread,
            // hence the lock on both sides.
            std::lock_guard lock(m_mutex);
            // Each entry joins method, path and body with spaces, so a bodiless GET reads "GET
            // /stolen " with a trailing space.
            m_received.push_back(request.method + " " + request.path + " " + request.body);
            reply.setContent("elsewhere", "text/plain");
        };
        m_server.get("/.*", record);
        m_server.post("/.*", record);
        m_server.start();
    }

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }
    [[nodiscard]] std::vector<std::string> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    LoopbackServer m_server;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
};

// Redirects every request on /to/<status>/<target> with that status to the target; echoes /echo.
class RedirectingServer {
public:
    explicit RedirectingServer(const OtherOrigin& other)
    {
        // The first capture is the status and the second the target: "here" gives this server's
        // absolute /echo address, "relative" gives just "/echo", and any other word such as "away"
        // points at the other origin's /stolen.
        const auto redirect = [this, &other](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.status = std::stoi(request.matches.at(1));
            const std::string& where = request.matches.at(2);
            reply.setHeader("Location", where == "here" ? m_server.url("/echo") : where == "relative" ? "/echo" : other.url("/stolen"));
            reply.setContent("moved", "text/plain");
        };
        m_server.get("/to/(\\d+)/(\\w+)", redirect);
        m_server.post("/to/(\\d+)/(\\w+)", redirect);
        const auto echo = [](const LoopbackRequest& request, LoopbackReply& reply) {
            // Shows the method and body that arrived after the redirect: a POST of "form" echoes
            // "POST form" and a GET without a body echoes "GET ".
            reply.setContent(request.method + " " + request.body, "text/plain");
        };
        m_server.get("/echo", echo);
        m_server.post("/echo", echo);
        m_server.start();
    }

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }

private:
    LoopbackServer m_server;
};

// A writer of a named pipe that never writes: a reader of the pipe waits for it. After a while it
// lets such readers go (it closes, and opens and closes again for readers still opening), so
// that a session that does read the pipe fails the test rather than hangs it.
class SilentWriter {
public:
    // Opening read-write without blocking gives the pipe a writer at once, so a reader can open it
    // and then waits in read for data that never comes.
    explicit SilentWriter(std::filesystem::path pipe)
        : m_pipe(std::move(pipe))
        , m_descriptor(open(m_pipe.c_str(), O_RDWR | O_NONBLOCK))
    {
        // After 5 seconds, or sooner if the object is destroyed, the first writer is closed so
        // that blocked readers see end of file.
        m_closer = std::thread([this] {
            std::unique_lock lock(m_mutex);
            const bool finished = m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; });
            if (m_descriptor >= 0)
                close(m_descriptor);
            // Until the destructor signals, a writer is opened and closed every 100 ms, which
            // releases a reader that is just opening the pipe and would block in open with no
            // writer.
            while (!finished && !m_done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; })) {
                if (const int writer = open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    close(writer);
            }
        });
    }
    // Sets the flag under the lock before notifying, so the closer thread cannot miss it, and
    // joins so the pipe is no longer touched once the object is gone.
    ~SilentWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_closer.join();
    }
    SilentWriter(const SilentWriter&) = delete;
    SilentWriter& operator=(const SilentWriter&) = delete;

private:
    const std::filesystem::path m_pipe;
    const int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_closer;
};

class URLSessionReachTest : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    static URLResult sendAndWait(const URLRequest& request)
    {
        std::optional<URLResult> result;
        URLSession::shared().sendAsynchronous(request, [&](URLResult outcome) { result = std::move(outcome); });
        // Waits up to 5 seconds; if no result arrives, the expectation fails and a default
        // URLResult is returned.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
        return result.value_or(URLResult {});
    }

    // Both ways of sending, in turn.
    static std::vector<std::pair<const char*, URLResult>> sendBothWays(const URLRequest& request)
    {
        // A braced list is evaluated left to right, so the synchronous send finishes before the
        // asynchronous one starts.
        return { { "synchronous", URLSession::shared().sendSynchronous(request) }, { "asynchronous", sendAndWait(request) } };
    }

    static URLRequest post(const std::string& url, const std::string& body)
    {
        URLRequest request(URL::fromString(url), 5);
        request.setMethod("POST");
        request.setBody(body);
        // Each POST carries a credential header as well as its body.
        request.setValue("Bearer secret-token", "X-Credentials");
        return request;
    }

    OtherOrigin m_other;
    // Declared after m_other, so the origin it redirects to is already constructed when it is.
    RedirectingServer m_server { m_other };
};

} // namespace

TEST_F(URLSessionReachTest, ARequestWithABodyIsNeverRedirectedToAnotherOrigin)
{
    // Covers every redirect status the session might follow, 303 included, which would otherwise
    // turn the request into a bodiless GET.
    for (const int status : { 301, 302, 303, 307, 308 }) {
        for (const auto& [how, result] : sendBothWays(post(m_server.url("/to/" + std::to_string(status) + "/away"), "api_secret=s3cr3t"))) {
            SCOPED_TRACE(std::to_string(status) + " " + how);
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, URLError::kRedirectRefused);
            EXPECT_NE(result.error->description.find("another origin"), std::string::npos) << result.error->description;
            EXPECT_FALSE(result.ok());
        }
    }
    // The text after << is only built when the check fails, that is when the list is non-empty, so
    // front() is valid there.
    EXPECT_TRUE(m_other.received().empty()) << m_other.received().front();
}

TEST_F(URLSessionReachTest, WithinItsOriginARedirectCarriesTheBodyOnAndWithoutABodyAnyRedirectIsFollowed)
{
    struct Case {
        URLRequest request;
        std::string body;
    };
    // 307 and 308 keep the method and body, 303 turns the request into a GET with no body, and a
    // GET without a body may follow a redirect to the other origin.
    const Case cases[] = {
        { post(m_server.url("/to/307/here"), "form"), "POST form" },
        { post(m_server.url("/to/308/relative"), "form"), "POST form" },
        // A 303 turns the request into a GET without its body.
        { post(m_server.url("/to/303/here"), "form"), "GET " },
        { URLRequest(URL::fromString(m_server.url("/to/302/away")), 5), "elsewhere" },
    };
    for (const Case& c : cases) {
        for (const auto& [how, result] : sendBothWays(c.request)) {
            SCOPED_TRACE(c.request.url()->absoluteString() + " " + how);
            ASSERT_TRUE(result.ok()) << result.error->description;
            EXPECT_EQ(result.response->statusCode, 200);
            EXPECT_EQ(result.body, c.body);
        }
    }
    // Only the bodiless GET left its origin, once per way of sending, hence two identical entries.
    EXPECT_EQ(m_other.received(), (std::vector<std::string> { "GET /stolen ", "GET /stolen " }));
}

TEST_F(URLSessionReachTest, ARequestThatFollowsNoRedirectGetsTheRedirectItself)
{
    URLRequest request = post(m_server.url("/to/307/away"), "form");
    // With redirects not followed, the 307 answer itself is the result, even though its Location
    // points to another origin.
    request.setRedirects(URLRequest::Redirects::NotFollowed);
    for (const auto& [how, result] : sendBothWays(request)) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.response->statusCode, 307);
        EXPECT_EQ(result.response->valueForHeaderField("Location"), m_other.url("/stolen"));
        EXPECT_EQ(result.body, "moved");
    }
    EXPECT_TRUE(m_other.received().empty());
}

TEST_F(URLSessionReachTest, OnlyWebAddressesAreLoadedAndAPipeNeverHoldsTheLoop)
{
    TempDir dir;
    const auto file = dir / "local.txt";
    std::ofstream(file) << "local secret";
    const auto pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Kept alive for the whole test, so the pipe has a writer while both sends run.
    const SilentWriter writer(pipe);

    // A plain file, the pipe, standard input and two non-web schemes; each must be refused as
    // unsupported with an empty body.
    const std::string addresses[] = { "file://" + file.string(), "file://" + pipe.string(), "file:///dev/stdin",
        "ftp://127.0.0.1:9/x", "gopher://127.0.0.1:9/x" };
    for (const std::string& address : addresses) {
        // The 30-second timeout is longer than the writer's 5-second release, so a session that
        // did read the pipe would get end of file and a wrong result instead of a timeout.
        for (const auto& [how, result] : sendBothWays(URLRequest(URL::fromString(address), 30))) {
            SCOPED_TRACE(address + " " + how);
            EXPECT_EQ(result.body, "");
            EXPECT_TRUE(result.error);
            if (result.error) {
                EXPECT_EQ(result.error->code, URLError::kUnsupportedURL);
            }
        }
    }
}
