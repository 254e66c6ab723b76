/*
 * Exercises the URL session against a loopback server, in both its blocking form and its form that
 * completes on the main loop. Each fixture owns a SessionServer whose routes echo, redirect,
 * refuse, repeat header fields or hold their reply back. Tests then check the status, the header
 * lookups, the exact body bytes and the error codes. Asynchronous completions arrive through
 * RunLoop::main(), so a test turns that loop with runUntil, performSources or runPending until the
 * flags set by its completion appear. SetUp and TearDown reset the main loop around every test.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/LoopbackServer.h"

namespace {

// The loopback server every test here talks to.
class SessionServer {
public:
    // Every route is registered before start(). Between them the routes give a plain answer, a
    // 404, a redirect, a field sent twice, an echo of method, header and body, and a reply that is
    // held back.
    SessionServer()
    {
        m_server.get("/hello", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setHeader("X-Test", "one");
            response.setContent("hello", "text/plain");
        });
        m_server.post("/echo", [](const LoopbackRequest& request, LoopbackReply& response) {
            response.setHeader("X-Method", request.method);
            // The echo hands back X-Multi as the server received it, so tests see how the client
            // combined added values on the wire, for example "a,b".
            response.setHeader("X-Multi", request.header("X-Multi"));
            response.setContent(request.body, "application/octet-stream");
        });
        m_server.get("/query", [](const LoopbackRequest& request, LoopbackReply& response) {
            response.setContent(request.parameter("category"), "text/plain");
        });
        m_server.get("/missing", [](const LoopbackRequest&, LoopbackReply& response) {
            response.status = 404;
            response.setContent("missing", "text/plain");
        });
        m_server.get("/redirect", [](const LoopbackRequest&, LoopbackReply& response) {
            response.redirectTo("/hello");
        });
        m_server.get("/twice", [](const LoopbackRequest&, LoopbackReply& response) {
            // Two addHeader calls send two separate fields of one name; the client is expected to
            // join them as "a, b".
            response.addHeader("X-Twice", "a");
            response.addHeader("X-Twice", "b");
            response.setContent("", "text/plain");
        });
        // Answers late: long after any time-out a test uses, or as soon as the test ends.
        m_server.get("/slow", [this](const LoopbackRequest&, LoopbackReply& response) {
            // The predicate is checked under the lock before waiting. A release that came before
            // the wait therefore still ends it at once, and spurious wake-ups are ignored.
            // Otherwise the wait ends after three seconds.
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(3), [this] { return m_stopping; });
            response.setContent("late", "text/plain");
        });
        m_server.start();
    }

    // The flag is set under the mutex before notifying, so no waiting handler can miss it.
    // Handlers still held are released before m_server.stop() rather than sitting out the rest of
    // their three seconds.
    ~SessionServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        m_server.stop();
    }

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }

private:
    LoopbackServer m_server;
    // Shared between the /slow handler, which runs on the server's threads, and the destructor.
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
};

// The timeout goes straight into URLRequest. The error tests pass 0.3 against the three-second
// hold of /slow, so those requests have to end by time-out.
URLRequest requestFor(const std::string& url, double timeout = 5)
{
    return URLRequest(URL::fromString(url), timeout);
}

} // namespace

// m_server is a member, so each test gets its own server. It is built before SetUp and destroyed
// after TearDown.
class URLSessionTest : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }

    // Sends asynchronously and turns the main loop until the completion ran.
    URLResult sendAndWait(const URLRequest& request)
    {
        std::optional<URLResult> result;
        bool onMain = false;
        // The completion writes locals by reference. onMain records whether it ran on the main
        // thread, which every asynchronous send is expected to use.
        URLSession::shared().sendAsynchronous(request, [&](const URLResult& outcome) {
            onMain = isMainThread();
            result = outcome;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
        EXPECT_TRUE(onMain);
        // If the wait times out, an empty URLResult comes back instead of throwing
        // bad_optional_access, and the caller's own ok() or error checks then fail.
        return result.value_or(URLResult {});
    }

    SessionServer m_server;
};

TEST_F(URLSessionTest, SynchronousGetGivesStatusHeadersAndBody)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/hello")));
    // The streamed message is built only when the assertion fails, so error is dereferenced only
    // for a result that is not ok.
    ASSERT_TRUE(result.ok()) << result.error->description;
    EXPECT_EQ(result.response->statusCode, 200);
    // The lower-case name finds the field sent as "X-Test", so lookups ignore case.
    EXPECT_EQ(result.response->valueForHeaderField("x-test"), "one");
    EXPECT_EQ(result.response->valueForHeaderField("Content-Type"), "text/plain");
    EXPECT_EQ(result.body, "hello");
}

TEST_F(URLSessionTest, NotFoundIsAResponseNotAnError)
{
    const URLResult result = URLSession::shared().sendSynchronous(requestFor(m_server.url("/missing")));
    // ok() means an answer arrived, whatever its status: a 404 still carries its body and is not
    // an error.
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
    // After following the redirect, the response reports the final URL. The Location field of the
    // 3xx answer is not merged into it.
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
    // The explicit length of 15 keeps the embedded zero byte, so the body must be carried as bytes
    // and not cut short as a C string.
    const std::string body("bytes\0with zero", 15);
    request.setBody(body);
    // Names that differ only in case add to one field, and added values are joined with a bare
    // ",". Repeated fields received from the server are joined with ", " instead (see /twice).
    request.addValue("a", "X-Multi");
    request.addValue("b", "x-multi");
    EXPECT_EQ(request.valueForHeaderField("X-MULTI"), "a,b");

    const URLResult sync = URLSession::shared().sendSynchronous(request);
    ASSERT_TRUE(sync.ok());
    EXPECT_EQ(sync.body, body);
    EXPECT_EQ(sync.response->valueForHeaderField("X-Method"), "POST");
    EXPECT_EQ(sync.response->valueForHeaderField("X-Multi"), "a,b");

    // The same request object is sent again asynchronously, so a request must stay usable after a
    // synchronous send.
    const URLResult async = sendAndWait(request);
    ASSERT_TRUE(async.ok());
    EXPECT_EQ(async.body, body);
    EXPECT_EQ(async.response->valueForHeaderField("X-Multi"), "a,b");
}

TEST_F(URLSessionTest, EscapedQueryValueReachesTheServerWhole)
{
    const std::string value = "A&B=C+D #1 100% 太阳镜";
    // The value is escaped as a query value first, so &, =, +, # and % travel as data. The whole
    // URL is then escaped, which must leave those escapes alone, so the server decodes exactly the
    // original value back.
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
    // The second URL uses closedLoopbackPort(), a port expected to have nothing listening. Each
    // row pairs a URL with the error code it must produce.
    const Case cases[] = {
        { m_server.url("/slow"), 28 },
        { "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/", 7 },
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
    // fromString yields no URL for this text. Both send paths must fail with kBadURL instead of
    // reaching the network.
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
    // The eight /slow requests occupy server handlers for up to three seconds. Their tasks are
    // kept so they can be cancelled later.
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
    // All 20 quick requests must finish within 5 while the slow ones are still held. slowDone
    // staying 0 shows the slow ones really were still outstanding.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return quickDone == 20; }, 5));
    EXPECT_EQ(quickOk, 20);
    EXPECT_EQ(slowDone, 0);
    // A cancelled task still calls its completion, so slowDone reaches 8 without waiting out the
    // server's hold.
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
    // Cancel is called from another thread, and isCancelled is true as soon as that thread is
    // joined, before the main loop has run the completion.
    std::thread([task] { task->cancel(); }).join();
    EXPECT_TRUE(task->isCancelled());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, URLError::kCancelled);
    EXPECT_TRUE(task->isFinished());

    // Cancelling an already finished task and draining the loop must not run the completion a
    // second time, so calls stays 1.
    task->cancel();
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(URLSessionTest, CancelBeforeTheCompletionRanWinsEvenOverAQuickAnswer)
{
    // Whether or not the transfer has already ended on the main loop (its completion queued, not
    // run yet), a cancel made before the completion ran ends the request as cancelled.
    for (int i = 0; i < 5; ++i) {
        std::optional<URLResult> result;
        // Rounds run from no wait at i = 0 up to about 100 ms at i = 4.
        auto task = URLSession::shared().sendAsynchronous(requestFor(m_server.url("/hello")), [&](const URLResult& outcome) { result = outcome; });
        // Transfers move, queued tasks do not: the later rounds let the answer arrive first.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25 * i);
        while (std::chrono::steady_clock::now() < until) {
            RunLoop::main().performSources();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Cancel comes after the transfer may have ended but before runUntil runs any queued
        // completion. The result must still be kCancelled.
        task->cancel();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 5));
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, URLError::kCancelled);
    }
}

TEST_F(URLSessionTest, AKeptHandleCarriesNothingOfOneRequestIntoTheNext)
{
    // One after another, so each request gets the handle the one before it left: methods, bodies and
    // header fields must not leak from one to the next.
    struct Step {
        std::string method;
        std::string path;
        std::optional<std::string> body;
        std::string multiHeader;
        std::string expectedBody;
        std::string expectedMethod;
    };
    // Each step changes method, body or header relative to the step before. A leak shows up as a
    // wrong body, X-Method or X-Multi. For example, step two sends no X-Multi and must get ""
    // back, not step one's "one". The POST after HEAD must still carry its body.
    const Step steps[] = {
        { "POST", "/echo", "first", "one", "first", "POST" },
        { "POST", "/echo", "second, longer", "", "second, longer", "POST" },
        { "HEAD", "/hello", std::nullopt, "", "", "" },
        { "POST", "/echo", "after head", "", "after head", "POST" },
        { "PUT", "/echo", "put", "", "", "" },
        { "GET", "/hello", std::nullopt, "", "hello", "" },
        { "POST", "/echo", std::nullopt, "two", "", "POST" },
    };
    // All seven steps run first through the blocking path and then through sendAndWait.
    for (const bool synchronous : { true, false }) {
        for (const Step& step : steps) {
            URLRequest request = requestFor(m_server.url(step.path));
            request.setMethod(step.method);
            // A nullopt body clears any body, so the last POST echoes "".
            request.setBody(step.body);
            if (!step.multiHeader.empty())
                request.setValue(step.multiHeader, "X-Multi");
            const URLResult result = synchronous ? URLSession::shared().sendSynchronous(request) : sendAndWait(request);
            const std::string where = step.method + " " + step.path + (synchronous ? " (synchronous)" : " (asynchronous)");
            ASSERT_TRUE(result.ok()) << where;
            if (step.method == "PUT") {
                // No handler takes PUT: the server's refusal shows the method got there.
                EXPECT_NE(result.response->statusCode, 200) << where;
                continue;
            }
            EXPECT_EQ(result.response->statusCode, 200) << where;
            EXPECT_EQ(result.body, step.expectedBody) << where;
            // value_or("") makes an absent field compare equal to an empty expectation, as it does
            // for the /hello steps.
            EXPECT_EQ(result.response->valueForHeaderField("X-Method").value_or(""), step.expectedMethod) << where;
            if (step.path == "/echo") {
                EXPECT_EQ(result.response->valueForHeaderField("X-Multi").value_or(""), step.multiHeader) << where;
            }
        }
    }
}
