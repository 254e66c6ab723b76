#include "platform/packages/HttpRequestOperation.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URLSession.h"

namespace {
// Decoding this much JSON takes well under a millisecond; a larger answer is worth a trip to the pool.
constexpr std::size_t kLargestBodyDecodedOnMain = 64 * 1024;
}

std::shared_ptr<HttpRequestOperation> HttpRequestOperation::create(URLRequest request)
{
    return std::shared_ptr<HttpRequestOperation>(new HttpRequestOperation(std::move(request)));
}

HttpRequestOperation::HttpRequestOperation(URLRequest request) : m_request(std::move(request)) { }

void HttpRequestOperation::setCompletionBlocks(Success success, Failure failure)
{
    m_success = std::move(success);
    m_failure = std::move(failure);
}

std::optional<HeaderFields> HttpRequestOperation::responseHeaderFields() const
{
    if (!m_response)
        return std::nullopt;
    return m_response->headerFields;
}

void HttpRequestOperation::cancel()
{
    Operation::cancel();
    std::shared_ptr<URLTask> task;
    {
        std::lock_guard lock(m_taskMutex);
        task = m_task;
    }
    if (task)
        task->cancel();
}

void HttpRequestOperation::main()
{
    // The operation keeps itself alive until its completion has run.
    auto self = sharedFromThis<HttpRequestOperation>();

    std::optional<URLError> early;
    if (isCancelled())
        early = URLError { URLError::kCancelled, "cancelled" };
    else if (!m_request.url())
        early = URLError { URLError::kBadURL, "unsupported URL" };
    if (early) {
        URLResult result;
        result.error = early;
        Dispatch::toMain([self, result = std::move(result)]() mutable { self->complete(std::move(result), nullptr); });
        return;
    }

    // The transfer ends on the main thread. A small answer is decoded there at once; a large one is
    // decoded on the pool, so that it never holds up the window, and comes back to the main thread.
    auto task = URLSession::shared().sendAsynchronous(m_request, [self](URLResult result) {
        if (self->m_bodyDecoding == BodyDecoding::None || result.body.size() <= kLargestBodyDecodedOnMain) {
            auto json = self->decodedBody(result);
            self->complete(std::move(result), std::move(json));
            return;
        }
        Dispatch::toGlobal([self, result = std::move(result)]() mutable {
            auto json = self->decodedBody(result);
            Dispatch::toMain([self, result = std::move(result), json = std::move(json)]() mutable {
                self->complete(std::move(result), std::move(json));
            });
        });
    });
    std::lock_guard lock(m_taskMutex);
    m_task = std::move(task);
    // A cancel that came between the check above and now found no task to stop.
    if (isCancelled() && m_task)
        m_task->cancel();
}

std::shared_ptr<const Json> HttpRequestOperation::decodedBody(const URLResult& result) const
{
    if (m_bodyDecoding != BodyDecoding::Json || !result.ok() || result.response->statusCode < 200
        || result.response->statusCode > 299)
        return nullptr;
    auto parsed = JsonText::parse(result.body, JsonText::Fragments::Refused);
    if (!parsed)
        return nullptr;
    return std::make_shared<const Json>(std::move(*parsed));
}

void HttpRequestOperation::complete(URLResult result, std::shared_ptr<const Json> json)
{
    if (isFinished())
        return;
    m_response = std::move(result.response);
    m_body = std::move(result.body);
    m_json = std::move(json);
    m_error = std::move(result.error);
    if (!m_error && isCancelled())
        m_error = URLError { URLError::kCancelled, "cancelled" };
    if (!m_error && !m_response)
        m_error = URLError { URLError::kBadURL, "no answer" };
    if (!m_error && (m_response->statusCode < 200 || m_response->statusCode > 299)) {
        m_error = URLError { URLError::kBadServerResponse,
            "Request failed: unacceptable status (" + std::to_string(m_response->statusCode) + ")" };
    }
    {
        std::lock_guard lock(m_taskMutex);
        m_task.reset();
    }

    // Taken out before the call: the completions may hold what holds this operation.
    Success success = std::move(m_success);
    Failure failure = std::move(m_failure);
    m_success = nullptr;
    m_failure = nullptr;

    finish();
    if (m_error) {
        if (failure)
            failure(*this, *m_error);
    } else if (success) {
        success(*this, m_body);
    }
}
