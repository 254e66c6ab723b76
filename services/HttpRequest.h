#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/HttpRequestOperation.h"
#include "platform/packages/OperationQueue.h"

// What a failure of the convention level carries: nothing, the raw body of an answer with a status
// from 201 to 299, or the server's refusal reason ("falseReason").
struct HttpFailureDetail {
    enum class Kind { Nothing, RawBody, Reason };
    Kind kind = Kind::Nothing;
    std::string body;
    Json reason;

    static HttpFailureDetail nothing() { return {}; }
    static HttpFailureDetail rawBody(std::string body) { return { Kind::RawBody, std::move(body), {} }; }
    static HttpFailureDetail refusal(Json reason) { return { Kind::Reason, {}, std::move(reason) }; }
};

// The shop server's HTTP layer. The raw level builds and queues a request and hands over what came
// back; the convention level adds a 30-second time-out and decodes the shop's response convention.
// Requests run on the layer's own queue, at most 4 at a time; every callback runs on the main thread,
// and only while the layer has a queue (distoryAllRequest drops it, and with it every late answer).
// Call it on the main thread.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using RequestSuccess = std::function<void(const HeaderFields& requestHeaders, const HeaderFields& responseHeaders,
        int statusCode, const std::string& body)>;
    using RequestFailure = std::function<void(const HeaderFields& requestHeaders,
        const std::optional<HeaderFields>& responseHeaders, int statusCode, const URLError& error)>;
    // flag is always 1; result is null for "nothing".
    using Success = std::function<void(int flag, const Json& result)>;
    // flag 1 when the server refused within the convention, 0 when no usable answer came.
    using Failure = std::function<void(int flag, const HttpFailureDetail& detail)>;

    static constexpr int kMaxConcurrentRequests = 4;
    static constexpr double kConventionTimeout = 30.0;

    static std::shared_ptr<HttpRequest> create();
    // The process-wide instance, made on the first call.
    static std::shared_ptr<HttpRequest> defaultClient();

    // Escapes the whole URL text, builds the request (POST with a body, else GET; each header value
    // added to its field) and queues it. Either callback may be empty.
    std::shared_ptr<HttpRequestOperation> HttpRequestWithUrlString(const std::string& urlString,
        const std::optional<HeaderFields>& headers, const std::optional<std::string>& body, double timeoutInterval,
        RequestSuccess requestSuccess, RequestFailure requestFailure);

    // The raw level with no header fields and a 30-second time-out, decoded by the response convention.
    std::shared_ptr<HttpRequestOperation> postWithURLString(const std::string& urlString,
        const std::optional<std::string>& paramBody, Success success, Failure failure);

    // Decodes an answer that reached the raw success path (a status from 200 to 299).
    static void applyConvention(int statusCode, const std::string& body, const Success& success, const Failure& failure);
    // The same with the body already parsed by JsonText::parse (fragments refused); null when it
    // did not parse.
    static void applyConvention(int statusCode, const std::string& body, const Json* parsed, const Success& success,
        const Failure& failure);

    [[nodiscard]] int getQueueCount() const;
    void setSuspended(bool suspended);
    void cancelRequest(const std::shared_ptr<HttpRequestOperation>& operation);
    void cancelAllRequest();
    void distoryAllRequest();

    [[nodiscard]] const std::shared_ptr<OperationQueue>& queue() const { return m_queue; }
    void setQueue(std::shared_ptr<OperationQueue> queue) { m_queue = std::move(queue); }

private:
    HttpRequest() = default;
    // The request (URL escaped whole, POST with a body else GET, each header value added to its
    // field) in an operation that is not queued yet.
    static std::shared_ptr<HttpRequestOperation> makeOperation(const std::string& urlString,
        const std::optional<HeaderFields>& headers, const std::optional<std::string>& body, double timeoutInterval);
    // Queues the operation and logs its URL.
    void enqueue(const std::shared_ptr<HttpRequestOperation>& operation);

    std::shared_ptr<OperationQueue> m_queue;
};
