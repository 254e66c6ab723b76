/*
 * Tests HttpRequest against an in-process LoopbackServer whose handlers SetUp registers. /reply
 * answers with whatever status and body reply() last set, and /slow parks each request at a Gate
 * until the test releases it. Other GET paths get an empty JSON array, and POST /echo reflects the
 * method, a header and the body. Each test starts requests on m_http and spins the main run loop
 * through waitFor until its callbacks have run. m_mutex guards m_status, m_body and m_targets,
 * which the handlers touch while the test thread sets and checks them.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "services/HttpRequest.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"

namespace {

// What one convention-level request delivered.
struct Delivery {
    // Counts calls from both callbacks, so a test can tell one delivery from a double one; done()
    // turns true after the first.
    int calls = 0;
    bool success = false;
    // Starts at -1, which the client is never expected to report, so a test can tell an unset flag
    // from 0 or 1.
    int flag = -1;
    Json result;
    HttpFailureDetail detail;
    bool done() const { return calls > 0; }
};

class HttpRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& server = m_server;
        server.get("/reply", [this](const LoopbackRequest& request, LoopbackReply& response) {
            std::lock_guard lock(m_mutex);
            // Recorded so tests can check the exact target, query string included, that reached
            // the server.
            m_targets.push_back(request.target);
            response.status = m_status;
            // A 204 with an empty body is sent with no content, since HTTP allows no body on 204;
            // any other status, or a 204 with a body, gets the body as text/html.
            if (!m_body.empty() || m_status != 204)
                response.setContent(m_body, "text/html");
        });
        server.get("/slow", [this](const LoopbackRequest&, LoopbackReply& response) {
            // Blocks until the test releases it, and each arrival is counted, which lets a test
            // see how many requests are running at once.
            m_gate.arriveAndWait();
            response.setContent("{}", "application/json");
        });
        // Other GET paths, such as /any and /q, land here; the empty array decodes as a success,
        // and the target is recorded like /reply's.
        server.get(".*", [this](const LoopbackRequest& request, LoopbackReply& response) {
            std::lock_guard lock(m_mutex);
            m_targets.push_back(request.target);
            response.setContent("[]", "application/json");
        });
        server.post("/echo", [](const LoopbackRequest& request, LoopbackReply& response) {
            // Sends back the method as a header and the X-Many value and body joined by "|", so
            // one reply shows the merged header, the body and that a POST arrived.
            response.setHeader("X-Method", request.method);
            response.setContent(request.header("X-Many") + "|" + request.body, "text/plain");
        });
        m_server.start();
    }
    void TearDown() override
    {
        // Opening first lets handlers still parked in /slow, such as a cancelled request's, return
        // before the server stops.
        m_gate.open();
        m_server.stop();
        // Drops overrides such as max_reply_bytes so no limit carries into the next test.
        Settings::shared().clearOverrides();
    }

    // Sets the answer for the following /reply requests; it stays until the next call.
    void reply(int status, std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    // Returns a copy taken under the lock, in arrival order; /slow and /echo requests are not
    // recorded.
    std::vector<std::string> targets()
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

    // Starts a request with no body and records its outcome in delivery, which must outlive the
    // callbacks; despite the method's name, these requests reach the GET handlers. The returned
    // operation lets a test check its state or cancel it.
    std::shared_ptr<HttpRequestOperation> post(const std::string& url, Delivery& delivery)
    {
        return m_http->postWithURLString(url, std::nullopt,
            [&delivery](int flag, const Json& result) {
                ++delivery.calls;
                delivery.success = true;
                delivery.flag = flag;
                delivery.result = result;
            },
            [&delivery](int flag, const HttpFailureDetail& detail) {
                ++delivery.calls;
                delivery.success = false;
                delivery.flag = flag;
                delivery.detail = detail;
            });
    }
    // Runs the main run loop until condition holds or the limit of 10 passes; a false result makes
    // the ASSERT_TRUE callers fail instead of hanging.
    static bool waitFor(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, 10); }

    LoopbackServer m_server;
    Gate m_gate;
    // A fresh client per test, not defaultClient, so queue state from one test never reaches
    // another.
    std::shared_ptr<HttpRequest> m_http = HttpRequest::create();
    std::mutex m_mutex;
    int m_status = 200;
    std::string m_body;
    std::vector<std::string> m_targets;
};

using Kind = HttpFailureDetail::Kind;

} // namespace

// The rows show the decoding rules: 404 and 500 fail with flag 0, and 204 and 202 fail with flag 0
// carrying the raw body. A 200 succeeds with flag 1 for exactly "true", a JSON array, or an object
// whose "result" is absent or 1, "1" or true. A "result" of 0, 2 or null fails with flag 1,
// carrying falseReason when given, and any other 200 body, even " true" or "true\n", fails with
// flag 0.
TEST_F(HttpRequestTest, DecodesEveryAnswerByTheResponseConvention)
{
    // Each row is one reply: success rows check the decoded result, and failure rows check the
    // kind and then the raw body or the reason.
    const struct {
        const char* name;
        int status;
        std::string body;
        bool success;
        int flag;
        Json result;          // success
        Kind kind;            // failure
        std::string rawBody;  // failure with Kind::RawBody
        Json reason;          // failure with Kind::Reason
    } rows[] = {
        { "404", 404, R"({"result":1})", false, 0, {}, Kind::Nothing, {}, {} },
        { "500", 500, "oops", false, 0, {}, Kind::Nothing, {}, {} },
        { "204 empty", 204, "", false, 0, {}, Kind::RawBody, "", {} },
        { "202 with body", 202, R"({"result":1})", false, 0, {}, Kind::RawBody, R"({"result":1})", {} },
        { "true", 200, "true", true, 1, nullptr, {}, {}, {} },
        { "TRUE", 200, "TRUE", false, 0, {}, Kind::Nothing, {}, {} },
        { "space true", 200, " true", false, 0, {}, Kind::Nothing, {}, {} },
        { "true newline", 200, "true\n", false, 0, {}, Kind::Nothing, {}, {} },
        { "faulse", 200, "faulse", false, 0, {}, Kind::Nothing, {}, {} },
        { "json false", 200, "false", false, 0, {}, Kind::Nothing, {}, {} },
        { "empty", 200, "", false, 0, {}, Kind::Nothing, {}, {} },
        { "not json", 200, "<html>", false, 0, {}, Kind::Nothing, {}, {} },
        { "fragment", 200, "12", false, 0, {}, Kind::Nothing, {}, {} },
        { "array", 200, R"([1,"a"])", true, 1, Json::array({ 1, "a" }), {}, {}, {} },
        { "empty array", 200, "[]", true, 1, Json::array(), {}, {}, {} },
        { "result 1", 200, R"({"result":1,"x":2})", true, 1, Json { { "result", 1 }, { "x", 2 } }, {}, {}, {} },
        { "result text 1", 200, R"({"result":"1"})", true, 1, Json { { "result", "1" } }, {}, {}, {} },
        { "result true", 200, R"({"result":true})", true, 1, Json { { "result", true } }, {}, {}, {} },
        { "refusal", 200, R"({"result":0,"falseReason":"已下架"})", false, 1, {}, Kind::Reason, {}, "已下架" },
        { "result 2 no reason", 200, R"({"result":2})", false, 1, {}, Kind::Nothing, {}, {} },
        { "result null", 200, R"({"result":null,"falseReason":"x"})", false, 1, {}, Kind::Reason, {}, "x" },
        { "no result", 200, R"({"success":1})", true, 1, Json { { "success", 1 } }, {}, {}, {} },
        { "empty object", 200, "{}", true, 1, Json::object(), {}, {}, {} },
    };
    // Each row waits for its delivery before reply() changes the answer, so a pending request can
    // never read the next row's body.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reply(row.status, row.body);
        Delivery delivery;
        post(m_server.url("/reply"), delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.done(); }));
        EXPECT_EQ(delivery.success, row.success);
        EXPECT_EQ(delivery.flag, row.flag);
        if (row.success) {
            EXPECT_EQ(delivery.result, row.result);
        } else {
            EXPECT_EQ(delivery.detail.kind, row.kind);
            EXPECT_EQ(delivery.detail.body, row.rawBody);
            EXPECT_EQ(delivery.detail.reason, row.reason);
        }
    }
    // One request each, every one a GET of the URL as given.
    EXPECT_EQ(targets().size(), std::size(rows));
}

// Bodies nested 5,000 to 100,000 levels deep must end like a body that is not JSON: one failure
// call with flag 0 and no detail.
TEST_F(HttpRequestTest, RepliesNestedTooDeepTakeTheRoadOfABodyThatIsNoJson)
{
    // nested(3) gives "[[[]]]", so each depth adds one bracket on each side.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const struct {
        const char* name;
        std::string body;
    } rows[] = {
        { "glasses page whose success is 5,000 deep", R"({"success": )" + nested(5000) + R"(, "url_list": []})" },
        { "glasses page with a picture path 20,000 deep", R"({"success": 1, "url_list": [)" + nested(20000) + "]}" },
        { "refusal whose reason is 100,000 deep", R"({"result": 0, "falseReason": )" + nested(100000) + "}" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reply(200, row.body);
        Delivery delivery;
        // Read as the glasses grid reads a page: "success" in its text form, the picture paths copied.
        m_http->postWithURLString(m_server.url("/reply"), std::nullopt,
            [&delivery](int flag, const Json& result) {
                ++delivery.calls;
                // For these bodies this would also give false, so the flag, not success, shows
                // which callback ran.
                delivery.success = JsonText::describe(result.value("success", Json())) == "1";
                delivery.flag = flag;
                delivery.result = result.value("url_list", Json::array());
            },
            [&delivery](int flag, const HttpFailureDetail& detail) {
                ++delivery.calls;
                delivery.flag = flag;
                delivery.detail = detail;
            });
        ASSERT_TRUE(waitFor([&] { return delivery.done(); }));
        // Exactly one call: no callback may run twice, and the two may not both run.
        EXPECT_EQ(delivery.calls, 1);
        EXPECT_FALSE(delivery.success);
        // Flag 0 rules out the success callback, which would have reported 1.
        EXPECT_EQ(delivery.flag, 0);
        EXPECT_EQ(delivery.detail.kind, Kind::Nothing);
    }
}

TEST_F(HttpRequestTest, RepliesOverTheSizeLimitTakeTheFailureRoad)
{
    // Lowers the reply limit to 2,048 bytes so the test bodies stay small; TearDown clears it.
    Settings::shared().setOverride("max_reply_bytes", "2048");
    const std::string list = "[\"" + std::string(2044, 'x') + "\"]"; // 2,048 bytes
    const struct {
        const char* name;
        std::string body;
        bool success;
    } rows[] = {
        { "at the limit", list, true },
        { "one byte over", list + " ", false },
    };
    // 2 + 2,044 + 2 bytes puts the first body exactly at the limit. The second is still valid
    // JSON, since trailing space is allowed, so only its size of 2,049 bytes sends it down the
    // failure road with flag 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reply(200, row.body);
        Delivery delivery;
        post(m_server.url("/reply"), delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.done(); }));
        EXPECT_EQ(delivery.success, row.success);
        EXPECT_EQ(delivery.flag, row.success ? 1 : 0);
        if (!row.success) {
            EXPECT_EQ(delivery.detail.kind, Kind::Nothing);
        }
    }
}

TEST_F(HttpRequestTest, TransportFailuresAndBadURLsEndInTheFailurePathWithFlagZero)
{
    // A request to this loopback port, the malformed strings and the empty string all fail without
    // an answer, each with flag 0 and no detail.
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
    for (const std::string& url : { refused, std::string("not a url"), std::string("http:///nohost"), std::string() }) {
        SCOPED_TRACE(url);
        Delivery delivery;
        post(url, delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.done(); }));
        EXPECT_FALSE(delivery.success);
        EXPECT_EQ(delivery.flag, 0);
        EXPECT_EQ(delivery.detail.kind, Kind::Nothing);
    }
}

TEST_F(HttpRequestTest, TimeOutReachesTheRawFailureWithoutAnAnswer)
{
    bool failed = false;
    int status = -1;
    std::optional<URLError> error;
    // Starts true so the check proves the failure callback cleared it.
    bool hadResponseHeaders = true;
    // Calls the raw level with a 0.2 timeout and no success callback; /slow holds the request at
    // the gate until TearDown, so only the timeout can end it.
    m_http->HttpRequestWithUrlString(m_server.url("/slow"), std::nullopt, std::nullopt, 0.2, nullptr,
        [&](const HeaderFields&, const std::optional<HeaderFields>& responseHeaders, int statusCode, const URLError& e) {
            failed = true;
            status = statusCode;
            error = e;
            hadResponseHeaders = responseHeaders.has_value();
        });
    ASSERT_TRUE(waitFor([&] { return failed; }));
    EXPECT_EQ(status, 0);
    // Status 0 and no response headers: no answer arrived before the timeout.
    EXPECT_FALSE(hadResponseHeaders);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::kTimedOut);
}

TEST_F(HttpRequestTest, RawLevelAddsHeaderValuesPostsBodiesAndReportsBothSidesHeaders)
{
    HeaderFields requestSeen;
    HeaderFields responseSeen;
    int status = 0;
    std::string body;
    bool done = false;
    // Two X-Many values and a "payload" body; the body makes this a POST, which only the /echo
    // POST handler answers.
    m_http->HttpRequestWithUrlString(m_server.url("/echo"), HeaderFields { { "X-Many", "a" }, { "X-Many", "b" } },
        std::string("payload"), 10,
        [&](const HeaderFields& requestHeaders, const HeaderFields& responseHeaders, int statusCode, const std::string& data) {
            requestSeen = requestHeaders;
            responseSeen = responseHeaders;
            status = statusCode;
            body = data;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "a,b|payload");
    // The two values reach the server merged into "a,b", and the reported request headers show
    // that merged form as a single entry.
    EXPECT_EQ(requestSeen, (HeaderFields { { "X-Many", "a,b" } }));
    // Found by name because the response also carries headers the server adds itself.
    const auto method = std::find_if(responseSeen.begin(), responseSeen.end(), [](const auto& field) { return field.first == "X-Method"; });
    ASSERT_NE(method, responseSeen.end());
    EXPECT_EQ(method->second, "POST");
}

// The whole URL is escaped once. A space becomes %20, each byte of a UTF-8 character is escaped, a
// bare % becomes %25 while an existing %26 stays, quotes and angle brackets are escaped, and &, =
// and + stay as delimiters.
TEST_F(HttpRequestTest, EscapesTheWholeURLOnceKeepingDelimiters)
{
    const struct {
        std::string query;
        std::string sent;
    } cases[] = {
        { "a b", "a%20b" },
        { "全框", "%E5%85%A8%E6%A1%86" },
        { "50%", "50%25" },
        { "\"<q>\"", "%22%3Cq%3E%22" },
        { "x&y=1+2", "x&y=1+2" },
        { "A%26B", "A%26B" }, // already escaped: not escaped again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Delivery delivery;
        post(m_server.url("/q?v=" + c.query), delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.done(); }));
        EXPECT_TRUE(delivery.success);
        // Requests run one at a time, so the last recorded target is this one's; /q is answered by
        // the catch-all handler.
        EXPECT_EQ(targets().back(), "/q?v=" + c.sent);
    }
}

// With at most four running, five slow requests leave one waiting until a running one finishes.
TEST_F(HttpRequestTest, FifthRequestWaitsWhileFourRun)
{
    std::vector<Delivery> deliveries(5);
    std::vector<std::shared_ptr<HttpRequestOperation>> operations;
    for (auto& delivery : deliveries)
        operations.push_back(post(m_server.url("/slow"), delivery));
    // Four arrivals at the gate mean four handlers are running; the fifth has not reached the
    // server.
    ASSERT_TRUE(waitFor([&] { return m_gate.arrived() == 4; }));
    // The count includes running and waiting operations: 4 + 1 = 5.
    EXPECT_EQ(m_http->getQueueCount(), 5);
    EXPECT_EQ(m_http->queue()->maxConcurrentOperationCount(), 4);
    EXPECT_FALSE(operations[4]->isExecuting());

    // Releases one parked handler; its request finishes and frees a slot for the fifth.
    m_gate.release(1);
    ASSERT_TRUE(waitFor([&] { return m_gate.arrived() == 5; }));
    // Exactly one delivery, since only one handler was released.
    EXPECT_EQ(std::count_if(deliveries.begin(), deliveries.end(), [](const Delivery& d) { return d.done(); }), 1);
    EXPECT_TRUE(operations[4]->isExecuting());

    m_gate.open();
    ASSERT_TRUE(waitFor([&] { return std::all_of(deliveries.begin(), deliveries.end(), [](const Delivery& d) { return d.done(); }); }));
    for (const auto& delivery : deliveries)
        EXPECT_TRUE(delivery.success);
    // Finished operations leave the count, so it drops back to 0.
    EXPECT_EQ(m_http->getQueueCount(), 0);
}

TEST_F(HttpRequestTest, AfterDistoryAllRequestLateAnswersReachNoCallback)
{
    std::vector<Delivery> deliveries(2);
    std::vector<std::shared_ptr<HttpRequestOperation>> operations;
    for (auto& delivery : deliveries)
        operations.push_back(post(m_server.url("/slow"), delivery));
    ASSERT_TRUE(waitFor([&] { return m_gate.arrived() == 2; }));

    // Drops the queue itself, not only its operations, so queue() is empty and the count reads 0.
    m_http->distoryAllRequest();
    EXPECT_FALSE(m_http->queue());
    EXPECT_EQ(m_http->getQueueCount(), 0);
    m_gate.open();
    ASSERT_TRUE(waitFor([&] { return operations[0]->isFinished() && operations[1]->isFinished(); }));
    // Runs anything already posted to the main loop, so a late delivery would show up before the
    // check.
    RunLoop::main().runPending();
    EXPECT_EQ(deliveries[0].calls + deliveries[1].calls, 0);

    // The next request makes a new queue and is answered as usual.
    Delivery later;
    post(m_server.url("/any"), later);
    ASSERT_TRUE(waitFor([&] { return later.done(); }));
    EXPECT_TRUE(later.success);
    // The new queue has the same limit of four.
    EXPECT_EQ(m_http->queue()->maxConcurrentOperationCount(), 4);
}

TEST_F(HttpRequestTest, CancelledRequestsFailWithFlagZeroWhileTheQueueStays)
{
    Delivery one;
    Delivery two;
    Delivery three;
    auto first = post(m_server.url("/slow"), one);
    ASSERT_TRUE(waitFor([&] { return m_gate.arrived() == 1; }));
    m_http->cancelRequest(HttpRequestOperation::create(URLRequest())); // not in the queue: nothing
    // The cancelled request fails with flag 0, while its server handler stays parked at the gate
    // until TearDown opens it.
    m_http->cancelRequest(first);
    ASSERT_TRUE(waitFor([&] { return one.done(); }));
    EXPECT_FALSE(one.success);
    EXPECT_EQ(one.flag, 0);
    EXPECT_EQ(one.detail.kind, Kind::Nothing);

    // Suspended: a new request waits; cancelAllRequest fails it and the queue stays for the next one.
    m_http->setSuspended(true);
    post(m_server.url("/any"), two);
    // Only the new request counts, because the cancelled first one has left the queue.
    EXPECT_EQ(m_http->getQueueCount(), 1);
    m_http->cancelAllRequest();
    ASSERT_TRUE(waitFor([&] { return two.done(); }));
    EXPECT_FALSE(two.success);
    EXPECT_EQ(two.flag, 0);
    ASSERT_TRUE(m_http->queue());

    m_http->setSuspended(false);
    post(m_server.url("/any"), three);
    ASSERT_TRUE(waitFor([&] { return three.done(); }));
    EXPECT_TRUE(three.success);
    // Three calls in all: each delivery got exactly one callback, and cancelling the stray
    // operation triggered none.
    EXPECT_EQ(one.calls + two.calls + three.calls, 3);
}

TEST(HttpRequestDefaultClient, IsOneProcessWideInstance)
{
    // Every call returns the same instance, and create never returns it.
    EXPECT_EQ(HttpRequest::defaultClient(), HttpRequest::defaultClient());
    EXPECT_NE(HttpRequest::defaultClient(), HttpRequest::create());
    EXPECT_FALSE(HttpRequest::create()->queue()); // no queue until the first request
}
