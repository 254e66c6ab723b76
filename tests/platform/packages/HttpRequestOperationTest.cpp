/*
 * Runs HttpRequestOperation through an OperationQueue against a local LoopbackServer. Its routes
 * answer with any status, with JSON, with very deep JSON, with 4096 bytes, or with a reply held
 * back behind a Gate. Each operation reports through a success block or a failure block. Every
 * check waits on the main run loop until that block has filled an Outcome, which also records
 * whether it ran on the main thread and how often it was called. The tests cover which statuses
 * succeed, cancellation of a running request, transport failures and missing URLs, and body
 * decoding and size limits.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/packages/HttpRequestOperation.h"
#include "platform/packages/OperationQueue.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"

namespace {

// The field order matters, because the completion blocks fill an Outcome by aggregate
// initialisation.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    bool onMainThread = false;
    int calls = 0;
    std::string body;
    std::optional<URLError> error;
};

class HttpRequestOperationTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_server.get(R"(/status/(\d+))", [](const LoopbackRequest& request, LoopbackReply& response) {
            // The status comes from the number in the path, e.g. /status/404 answers 404.
            response.status = std::stoi(request.matches[1]);
            response.setHeader("X-Reply", "yes");
            response.setHeader("X-Echo", request.header("X-Test"));
            // A 204 answer gets no body, so its expected body is empty.
            if (response.status != 204)
                response.setContent(std::string("raw\0bytes\xff", 10), "text/html");
        });
        m_server.get("/json", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(R"({"a": [1, 2]})", "application/json");
        });
        m_server.get("/deep", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(std::string(5000, '[') + std::string(5000, ']'), "application/json");
        });
        m_server.get("/kilobytes", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(std::string(4096, 'x'), "text/plain");
        });
        m_server.get("/slow", [this](const LoopbackRequest&, LoopbackReply& response) {
            // Holds the reply until the test opens m_gate; arrived() tells the test that the
            // request got this far.
            m_gate.arriveAndWait();
            response.setContent("late", "text/plain");
        });
        m_server.start();
    }
    void TearDown() override
    {
        // Opening the gate first lets a held /slow handler finish, so stopping the server does not
        // wait on it.
        m_gate.open();
        m_server.stop();
    }

    std::shared_ptr<HttpRequestOperation> make(std::optional<URL> url, Outcome& outcome)
    {
        // The X-Test header set here comes back from the status route as X-Echo.
        URLRequest request(std::move(url), 10);
        request.addValue("one", "X-Test");
        auto operation = HttpRequestOperation::create(std::move(request));
        operation->setCompletionBlocks(
            [&outcome](HttpRequestOperation&, const std::string& body) {
                // calls is read before the whole Outcome is replaced, so it counts invocations of
                // both blocks together.
                outcome = { true, true, isMainThread(), outcome.calls + 1, body, std::nullopt };
            },
            [&outcome](HttpRequestOperation&, const URLError& error) {
                outcome = { true, false, isMainThread(), outcome.calls + 1, {}, error };
            });
        return operation;
    }

    LoopbackServer m_server;
    Gate m_gate;
    std::shared_ptr<OperationQueue> m_queue = OperationQueue::create();
};

} // namespace

TEST_F(HttpRequestOperationTest, EveryStatusFrom200To299SucceedsWithTheRawBytesAndOthersFail)
{
    const struct {
        int status;
        bool succeeds;
    } cases[] = { { 200, true }, { 201, true }, { 204, true }, { 299, true }, { 404, false }, { 500, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Outcome outcome;
        auto operation = make(URL::fromString(m_server.url("/status/" + std::to_string(c.status))), outcome);
        m_queue->addOperation(operation);
        // Waits up to 10 seconds of main-loop time for one of the completion blocks.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, 10));
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_TRUE(operation->isFinished());
        EXPECT_EQ(operation->statusCode(), c.status);
        // Every status except 204 carries the same 10 bytes, including a NUL and a byte above 127,
        // and they must come back whole.
        const std::string expectedBody = c.status == 204 ? "" : std::string("raw\0bytes\xff", 10);
        EXPECT_EQ(operation->responseData(), expectedBody);
        if (c.succeeds) {
            EXPECT_EQ(outcome.body, expectedBody);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, URLError::kBadServerResponse);
            // A status outside 200 to 299 fails with kBadServerResponse and has its number in the
            // description. statusCode and responseData still hold the answer.
            EXPECT_NE(outcome.error->description.find(std::to_string(c.status)), std::string::npos);
        }
        // Both sides' header fields can be read from the finished operation.
        EXPECT_EQ(operation->request().valueForHeaderField("X-Test"), "one");
        ASSERT_TRUE(operation->response());
        // Header names are matched regardless of case: X-Reply is found as x-reply.
        EXPECT_EQ(operation->response()->valueForHeaderField("x-reply"), "yes");
        EXPECT_EQ(operation->response()->valueForHeaderField("X-Echo"), "one");
    }
}

TEST_F(HttpRequestOperationTest, CancellingARunningRequestFailsItOnceWithCancellation)
{
    Outcome outcome;
    auto operation = make(URL::fromString(m_server.url("/slow")), outcome);
    m_queue->addOperation(operation);
    // Cancels only once the handler has been reached, so the request is already running.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return m_gate.arrived() == 1; }, 10));
    operation->cancel();
    EXPECT_FALSE(outcome.done); // the completion comes later, from the main queue
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, 10));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::kCancelled);
    // Releasing the held reply afterwards must not set off a second completion.
    m_gate.open();
    // Gives the released reply time to arrive before the call count is checked.
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(HttpRequestOperationTest, TransportFailuresAndRequestsWithoutURLFail)
{
    const struct {
        const char* name;
        std::optional<URL> url;
        int code;
    } cases[] = {
        { "no URL", std::nullopt, URLError::kBadURL },
        { "refused", URL::fromString("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/"), 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        auto operation = make(c.url, outcome);
        m_queue->addOperation(operation);
        // Even a request that fails at once reports later, never from inside addOperation.
        EXPECT_FALSE(outcome.done);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, 10));
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_TRUE(outcome.onMainThread);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // No response reached the operation, so the status stays 0 and there are no header fields.
        EXPECT_EQ(operation->statusCode(), 0);
        EXPECT_FALSE(operation->responseHeaderFields());
    }
}

TEST_F(HttpRequestOperationTest, BodyIsDecodedAsAskedAndHeldToTheRequestsLimit)
{
    using Decoding = HttpRequestOperation::BodyDecoding;
    // With a limit of 0 the 10000-byte /deep body still arrives, so 0 sets no cap here. A limit
    // equal to the 4096-byte body passes, and one byte less fails.
    const struct {
        const char* path;
        Decoding decoding;
        std::size_t limit;
        int errorCode; // 0: succeeds
        std::optional<Json> json;
    } cases[] = {
        { "/json", Decoding::Json, 0, 0, Json { { "a", { 1, 2 } } } },
        { "/json", Decoding::None, 0, 0, std::nullopt },
        { "/deep", Decoding::Json, 0, 0, std::nullopt }, // the raw bytes still arrive
        { "/status/404", Decoding::Json, 0, URLError::kBadServerResponse, std::nullopt },
        { "/kilobytes", Decoding::None, 4096, 0, std::nullopt },
        { "/kilobytes", Decoding::None, 4095, URLError::kDataLengthExceedsMaximum, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        URLRequest request(URL::fromString(m_server.url(c.path)), 10);
        request.setMaximumBodySize(c.limit);
        auto operation = HttpRequestOperation::create(std::move(request));
        operation->setBodyDecoding(c.decoding);
        Outcome outcome;
        operation->setCompletionBlocks(
            [&outcome](HttpRequestOperation&, const std::string& body) {
                outcome = { true, true, isMainThread(), outcome.calls + 1, body, std::nullopt };
            },
            [&outcome](HttpRequestOperation&, const URLError& error) {
                outcome = { true, false, isMainThread(), outcome.calls + 1, {}, error };
            });
        m_queue->addOperation(operation);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.done; }, 10));
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(outcome.succeeded, c.errorCode == 0);
        if (c.errorCode != 0) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, c.errorCode);
        }
        if (c.errorCode == URLError::kDataLengthExceedsMaximum) {
            // An oversized answer is dropped whole rather than cut to the limit.
            EXPECT_TRUE(operation->responseData().empty()) << "nothing of an oversized answer is kept";
        }
        // In these rows responseJSON is set only for JSON decoding of a body that parsed. /deep
        // succeeds with none, and the 404 gets none either.
        ASSERT_EQ(operation->responseJSON() != nullptr, c.json.has_value());
        if (c.json) {
            EXPECT_EQ(*operation->responseJSON(), *c.json);
        }
    }
}
