#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/Operation.h"

class URLTask;

// One HTTP exchange as a queueable operation. It succeeds for every status from 200 to 299, handing
// over the answer's raw bytes whatever their type; every other status (URLError::kBadServerResponse,
// the description names the status), every transport error, an answer over the request's size
// limit, a request without a valid URL and a cancellation fail with an error. Both completions run
// on the main thread, after the operation has finished, and at most one of them runs.
class HttpRequestOperation : public Operation {
public:
    // What is made of a successful answer's body before the completions run (a large body off the
    // main thread).
    enum class BodyDecoding { None, Json };

    using Success = std::function<void(HttpRequestOperation& operation, const std::string& body)>;
    using Failure = std::function<void(HttpRequestOperation& operation, const URLError& error)>;

    static std::shared_ptr<HttpRequestOperation> create(URLRequest request);

    // Set before the operation starts. Either may be empty.
    void setCompletionBlocks(Success success, Failure failure);
    // Set before the operation starts; BodyDecoding::None unless set.
    void setBodyDecoding(BodyDecoding decoding) { m_bodyDecoding = decoding; }

    [[nodiscard]] const URLRequest& request() const { return m_request; }
    [[nodiscard]] const HeaderFields& requestHeaderFields() const { return m_request.headerFields(); }

    // What came back; read on the main thread once the operation has finished.
    [[nodiscard]] const std::optional<URLResponse>& response() const { return m_response; }
    [[nodiscard]] std::optional<HeaderFields> responseHeaderFields() const;
    [[nodiscard]] int statusCode() const { return m_response ? m_response->statusCode : 0; }
    [[nodiscard]] const std::string& responseData() const { return m_body; }
    [[nodiscard]] const std::optional<URLError>& error() const { return m_error; }
    // With BodyDecoding::Json: the body as a JSON list or dictionary, parsed within JsonText's
    // limits; null when it is none of those, or without decoding.
    [[nodiscard]] const Json* responseJSON() const { return m_json.get(); }

    void cancel() override;

protected:
    void main() override;

private:
    explicit HttpRequestOperation(URLRequest request);
    // The body as the decoding asks, or null. Any thread.
    [[nodiscard]] std::shared_ptr<const Json> decodedBody(const URLResult& result) const;
    void complete(URLResult result, std::shared_ptr<const Json> json);

    const URLRequest m_request;
    std::mutex m_taskMutex;
    std::shared_ptr<URLTask> m_task;
    Success m_success;
    Failure m_failure;
    std::optional<URLResponse> m_response;
    std::string m_body;
    std::optional<URLError> m_error;
    BodyDecoding m_bodyDecoding = BodyDecoding::None;
    std::shared_ptr<const Json> m_json;
};
