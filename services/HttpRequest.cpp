#include "services/HttpRequest.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/URL.h"

namespace {

// "result" read as an integer the way the platform reads a number or a text: a number truncates,
// true is 1, a text gives its leading integer ("1", " 1"); anything else is 0.
long long integerValue(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_unsigned())
        return static_cast<long long>(std::min<unsigned long long>(value.get<unsigned long long>(), LLONG_MAX));
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!(number > -9.2e18 && number < 9.2e18))
            return 0;
        return static_cast<long long>(number);
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        errno = 0;
        const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
        return errno == 0 ? parsed : 0;
    }
    return 0;
}

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::create()
{
    return std::shared_ptr<HttpRequest>(new HttpRequest());
}

std::shared_ptr<HttpRequest> HttpRequest::defaultClient()
{
    static const std::shared_ptr<HttpRequest> client = create();
    return client;
}

std::shared_ptr<HttpRequestOperation> HttpRequest::makeOperation(const std::string& urlString,
    const std::optional<HeaderFields>& headers, const std::optional<std::string>& body, double timeoutInterval)
{
    assertMainThread("HttpRequest::makeOperation");
    // Escaping leaves existing %XX escapes alone, so values escaped by the caller stay as they are.
    // A request without a URL is still queued; its operation fails it.
    URLRequest request(URL::fromString(URLEscaping::escapeWholeURL(urlString)), timeoutInterval);
    if (headers) {
        for (const auto& [name, value] : *headers)
            request.addValue(value, name);
    }
    if (body) {
        request.setBody(*body);
        request.setMethod("POST");
    } else {
        request.setMethod("GET");
    }
    return HttpRequestOperation::create(std::move(request));
}

void HttpRequest::enqueue(const std::shared_ptr<HttpRequestOperation>& operation)
{
    if (!m_queue) {
        m_queue = OperationQueue::create();
        m_queue->setMaxConcurrentOperationCount(kMaxConcurrentRequests);
    }
    m_queue->addOperation(operation);
    // Logged once the request is on its way: writing the lines then overlaps the server's work.
    const std::optional<URL>& url = operation->request().url();
    Log::write("currentUrl is " + (url ? url->absoluteString() : std::string("(null)")));
    if (!url)
        Log::write("HTTPRequest parameter error: url is nil!!!");
}

std::shared_ptr<HttpRequestOperation> HttpRequest::HttpRequestWithUrlString(const std::string& urlString,
    const std::optional<HeaderFields>& headers, const std::optional<std::string>& body, double timeoutInterval,
    RequestSuccess requestSuccess, RequestFailure requestFailure)
{
    auto operation = makeOperation(urlString, headers, body, timeoutInterval);
    // The completions hold the layer and the caller's callbacks until the operation has completed.
    auto self = shared_from_this();
    operation->setCompletionBlocks(
        [self, requestSuccess = std::move(requestSuccess)](HttpRequestOperation& finished, const std::string& data) {
            if (requestSuccess && self->m_queue) {
                const HeaderFields none;
                const auto responseHeaders = finished.responseHeaderFields();
                requestSuccess(finished.requestHeaderFields(), responseHeaders ? *responseHeaders : none, finished.statusCode(), data);
            }
        },
        [self, requestFailure = std::move(requestFailure)](HttpRequestOperation& finished, const URLError& error) {
            if (requestFailure && self->m_queue)
                requestFailure(finished.requestHeaderFields(), finished.responseHeaderFields(), finished.statusCode(), error);
        });
    enqueue(operation);
    return operation;
}

std::shared_ptr<HttpRequestOperation> HttpRequest::postWithURLString(const std::string& urlString,
    const std::optional<std::string>& paramBody, Success success, Failure failure)
{
    auto operation = makeOperation(urlString, std::nullopt, paramBody, kConventionTimeout);
    // The reply is parsed by the operation off the main thread; the convention reads the result.
    operation->setBodyDecoding(HttpRequestOperation::BodyDecoding::Json);
    auto self = shared_from_this();
    // Made before the failure block takes `failure` over.
    auto succeeded = [self, success = std::move(success), failure](HttpRequestOperation& finished, const std::string& body) {
        if (self->m_queue)
            applyConvention(finished.statusCode(), body, finished.responseJSON(), success, failure);
    };
    operation->setCompletionBlocks(std::move(succeeded),
        [self, failure = std::move(failure)](HttpRequestOperation&, const URLError&) {
            if (failure && self->m_queue)
                failure(0, HttpFailureDetail::nothing());
        });
    enqueue(operation);
    return operation;
}

void HttpRequest::applyConvention(int statusCode, const std::string& body, const Success& success, const Failure& failure)
{
    const std::optional<Json> parsed = statusCode == 200 ? JsonText::parse(body, JsonText::Fragments::Refused) : std::nullopt;
    applyConvention(statusCode, body, parsed ? &*parsed : nullptr, success, failure);
}

void HttpRequest::applyConvention(int statusCode, const std::string& body, const Json* parsed, const Success& success,
    const Failure& failure)
{
    // Callers must give both callbacks; a missing one is a message to nothing.
    auto succeed = [&](const Json& result) {
        if (success)
            success(1, result);
    };
    auto fail = [&](int flag, const HttpFailureDetail& detail) {
        if (failure)
            failure(flag, detail);
    };

    if (statusCode != 200)
        return fail(0, HttpFailureDetail::rawBody(body));
    if (body == "true")
        return succeed(nullptr);
    if (body == "faulse")
        return fail(0, HttpFailureDetail::nothing());
    // A body that is no list or dictionary, or nests too deep, did not parse.
    if (!parsed || !(parsed->is_array() || parsed->is_object()))
        return fail(0, HttpFailureDetail::nothing());
    if (parsed->is_array())
        return succeed(*parsed);
    const auto result = parsed->find("result");
    if (result == parsed->end())
        return succeed(*parsed);
    if (integerValue(*result) == 1)
        return succeed(*parsed);
    const auto reason = parsed->find("falseReason");
    if (reason == parsed->end() || reason->is_null())
        return fail(1, HttpFailureDetail::nothing());
    fail(1, HttpFailureDetail::refusal(*reason));
}

int HttpRequest::getQueueCount() const
{
    return m_queue ? m_queue->operationCount() : 0;
}

void HttpRequest::setSuspended(bool suspended)
{
    if (m_queue)
        m_queue->setSuspended(suspended);
}

void HttpRequest::cancelRequest(const std::shared_ptr<HttpRequestOperation>& operation)
{
    if (!m_queue || !operation)
        return;
    const auto operations = m_queue->operations();
    if (std::find(operations.begin(), operations.end(), operation) != operations.end())
        operation->cancel();
}

void HttpRequest::cancelAllRequest()
{
    if (!m_queue)
        return;
    for (const auto& operation : m_queue->operations())
        operation->cancel();
    m_queue->cancelAllOperations();
}

void HttpRequest::distoryAllRequest()
{
    assertMainThread("HttpRequest::distoryAllRequest");
    cancelAllRequest();
    m_queue.reset();
}
