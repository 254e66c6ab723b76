#include "platform/foundation/URLSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"

// The error table names libcurl's numbers for the failures the platform tells apart.
static_assert(URLError::kCouldNotResolveHost == CURLE_COULDNT_RESOLVE_HOST);
static_assert(URLError::kCouldNotConnect == CURLE_COULDNT_CONNECT);
static_assert(URLError::kTimedOut == CURLE_OPERATION_TIMEDOUT);
static_assert(URLError::kSslConnectError == CURLE_SSL_CONNECT_ERROR);
static_assert(URLError::kGotNothing == CURLE_GOT_NOTHING);
static_assert(URLError::kReceiveError == CURLE_RECV_ERROR);

namespace {

void initializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

URLError cancelledError()
{
    return URLError { URLError::kCancelled, "cancelled" };
}

URLError badURLError()
{
    return URLError { URLError::kBadURL, "bad URL" };
}

std::string withoutLineBreaks(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

std::string trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// Everything one transfer needs while it runs and what it gathered.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string requestBody;
    HeaderFields responseHeaders;
    std::string responseBody;
    // The body is counted as libcurl hands it over, after any content decoding: a small compressed
    // answer may unpack to gigabytes.
    std::size_t maximumBodySize = 0;
    bool bodyTooLarge = false;
    std::string host;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        if (headers)
            curl_slist_free_all(headers);
    }
};

size_t receiveBody(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (bytes > transfer.maximumBodySize - transfer.responseBody.size()) {
        // Any count but `bytes` ends the transfer with a write error.
        transfer.bodyTooLarge = true;
        return 0;
    }
    transfer.responseBody.append(data, bytes);
    return bytes;
}

size_t receiveHeader(char* data, size_t size, size_t count, void* user)
{
    auto& fields = static_cast<Transfer*>(user)->responseHeaders;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim answer or a redirect came before; keep the last answer's.
        fields.clear();
    } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        if (!fields.empty())
            fields.back().second += " " + trimmed(line);
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        // Repeated fields become one, their values joined, so the fields read as a dictionary.
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return isSameHeaderName(field.first, name); });
        if (it == fields.end())
            fields.emplace_back(std::move(name), std::move(value));
        else
            it->second += ", " + value;
    }
    return size * count;
}

// Sets every option of the request on a fresh (or reset) handle.
void prepare(Transfer& transfer, const URLRequest& request)
{
    CURL* easy = transfer.easy;
    transfer.host = request.url()->host();
    transfer.maximumBodySize = request.maximumBodySize() > 0 ? request.maximumBodySize() : Settings::shared().maxReplyBytes();
    curl_easy_setopt(easy, CURLOPT_URL, request.url()->absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#endif
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "tingxi");
    if (request.timeout() > 0) {
        const long millis = static_cast<long>(std::ceil(request.timeout() * 1000.0));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis);
    }

    std::string method = request.method();
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (request.body()) {
        transfer.requestBody = *request.body();
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.data());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET" || method.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // No "Expect: 100-continue" round trip before a body, unless the request asks for it.
    bool hasExpect = false;
    for (const auto& [name, value] : request.headerFields()) {
        const std::string cleanName = withoutLineBreaks(name);
        if (cleanName.empty() || cleanName.find(':') != std::string::npos)
            continue;
        hasExpect = hasExpect || isSameHeaderName(cleanName, "Expect");
        const std::string cleanValue = withoutLineBreaks(value);
        // "Name;" is libcurl's way of sending a field with an empty value.
        const std::string line = cleanValue.empty() ? cleanName + ";" : cleanName + ": " + cleanValue;
        transfer.headers = curl_slist_append(transfer.headers, line.c_str());
    }
    if (!hasExpect)
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
}

URLResult outcome(Transfer& transfer, CURLcode code)
{
    URLResult result;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK || status > 0) {
        URLResponse response;
        response.statusCode = static_cast<int>(status);
        response.headerFields = std::move(transfer.responseHeaders);
        char* effective = nullptr;
        if (curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response.url = effective;
        result.response = std::move(response);
    }
    if (transfer.bodyTooLarge) {
        const std::string limit = std::to_string(transfer.maximumBodySize);
        Log::write("URL loading: the answer from " + transfer.host + " is larger than " + limit + " bytes; dropped");
        result.error = URLError { URLError::kDataLengthExceedsMaximum, "The answer is larger than " + limit + " bytes" };
        return result;
    }
    result.body = std::move(transfer.responseBody);
    if (code != CURLE_OK)
        result.error = URLError { static_cast<int>(code), curl_easy_strerror(code) };
    return result;
}

// The calling thread's own handle: reset between requests, it keeps its connections and DNS cache.
struct ThreadHandle {
    CURL* easy = nullptr;
    bool busy = false;
    ~ThreadHandle()
    {
        if (easy)
            curl_easy_cleanup(easy);
    }
};

class SessionTask;

} // namespace

// One thread runs every asynchronous transfer of a session on a curl multi handle. Other threads
// hand it work through a queue and wake it with curl_multi_wakeup.
class URLSession::Engine : public std::enable_shared_from_this<URLSession::Engine> {
public:
    Engine();
    ~Engine();
    void start();
    void stop();
    void add(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer);
    void abort(const std::shared_ptr<SessionTask>& task);
    // An idle handle of an ended transfer, or a new one.
    CURL* takeHandle();

private:
    void run();
    void finishAll();
    void recycle(CURL* easy);

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::deque<std::pair<std::shared_ptr<SessionTask>, std::unique_ptr<Transfer>>> m_incoming;
    std::vector<std::shared_ptr<SessionTask>> m_aborts;
    // Owned by the engine's thread only.
    std::unordered_map<CURL*, std::pair<std::shared_ptr<SessionTask>, std::unique_ptr<Transfer>>> m_active;
    std::vector<CURL*> m_idle;
};

namespace {

class SessionTask final : public URLTask, public std::enable_shared_from_this<SessionTask> {
public:
    SessionTask(URLSession::Completion completion, URLSession::CompletionQueue queue, std::weak_ptr<URLSession::Engine> engine)
        : m_completion(std::move(completion)), m_queue(queue), m_engine(std::move(engine))
    {
    }

    void cancel() override
    {
        // A request whose completion already ran stays finished.
        if (m_finished || m_cancelled.exchange(true))
            return;
        URLResult result;
        result.error = cancelledError();
        post(std::move(result));
        if (auto engine = m_engine.lock())
            engine->abort(shared_from_this());
    }
    [[nodiscard]] bool isCancelled() const override { return m_cancelled; }
    [[nodiscard]] bool isFinished() const override { return m_finished; }

    // The transfer ended (any thread): its outcome goes to the completion's queue, unless a
    // cancellation got there first.
    void finish(URLResult result) { post(std::move(result)); }

private:
    void post(URLResult result)
    {
        if (m_posted.exchange(true))
            return;
        auto delivery = [self = shared_from_this(), result = std::move(result)]() mutable { self->deliver(std::move(result)); };
        if (m_queue == URLSession::CompletionQueue::Main)
            RunLoop::main().post(std::move(delivery));
        else
            Dispatch::toGlobal(std::move(delivery));
    }

    void deliver(URLResult result)
    {
        m_finished = true;
        if (m_cancelled && !(result.error && result.error->code == URLError::kCancelled)) {
            result = URLResult {};
            result.error = cancelledError();
        }
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        if (!completion)
            return;
        completion(result);
    }

    URLSession::Completion m_completion;
    const URLSession::CompletionQueue m_queue;
    std::weak_ptr<URLSession::Engine> m_engine;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_posted { false };
};

} // namespace

URLSession::Engine::Engine()
{
    initializeCurlOnce();
    m_multi = curl_multi_init();
}

URLSession::Engine::~Engine()
{
    stop();
    for (CURL* easy : m_idle)
        curl_easy_cleanup(easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void URLSession::Engine::start()
{
    m_thread = std::thread([this] { run(); });
}

void URLSession::Engine::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    if (m_thread.joinable())
        m_thread.join();
    finishAll();
}

void URLSession::Engine::add(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_incoming.emplace_back(std::move(task), std::move(transfer));
            task = nullptr;
        }
    }
    if (task) {
        URLResult result;
        result.error = cancelledError();
        task->finish(std::move(result));
        curl_easy_cleanup(transfer->easy);
        return;
    }
    curl_multi_wakeup(m_multi);
}

void URLSession::Engine::abort(const std::shared_ptr<SessionTask>& task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_aborts.push_back(task);
    }
    curl_multi_wakeup(m_multi);
}

CURL* URLSession::Engine::takeHandle()
{
    std::lock_guard lock(m_mutex);
    if (m_idle.empty())
        return curl_easy_init();
    CURL* easy = m_idle.back();
    m_idle.pop_back();
    return easy;
}

void URLSession::Engine::recycle(CURL* easy)
{
    curl_easy_reset(easy);
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < 16)
        m_idle.push_back(easy);
    else
        curl_easy_cleanup(easy);
}

void URLSession::Engine::run()
{
    for (;;) {
        decltype(m_incoming) incoming;
        decltype(m_aborts) aborts;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            incoming.swap(m_incoming);
            aborts.swap(m_aborts);
        }
        for (auto& [task, transfer] : incoming) {
            if (task->isCancelled()) {
                recycle(transfer->easy);
                continue;
            }
            CURL* easy = transfer->easy;
            curl_multi_add_handle(m_multi, easy);
            m_active.emplace(easy, std::make_pair(std::move(task), std::move(transfer)));
        }
        for (const auto& task : aborts) {
            const auto it = std::find_if(m_active.begin(), m_active.end(), [&](const auto& entry) { return entry.second.first == task; });
            if (it == m_active.end())
                continue;
            CURL* easy = it->first;
            curl_multi_remove_handle(m_multi, easy);
            m_active.erase(it);
            recycle(easy);
        }

        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto it = m_active.find(easy);
            curl_multi_remove_handle(m_multi, easy);
            if (it == m_active.end())
                continue;
            auto [task, transfer] = std::move(it->second);
            m_active.erase(it);
            URLResult result = outcome(*transfer, code);
            transfer.reset();
            recycle(easy);
            task->finish(std::move(result));
        }
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
}

void URLSession::Engine::finishAll()
{
    auto end = [](const std::shared_ptr<SessionTask>& task) {
        URLResult result;
        result.error = cancelledError();
        task->finish(std::move(result));
    };
    for (auto& [easy, entry] : m_active) {
        curl_multi_remove_handle(m_multi, easy);
        curl_easy_cleanup(easy);
        end(entry.first);
    }
    m_active.clear();
    for (auto& [task, transfer] : m_incoming) {
        curl_easy_cleanup(transfer->easy);
        end(task);
    }
    m_incoming.clear();
    m_aborts.clear();
}

URLSession& URLSession::shared()
{
    // Never destroyed: its thread may be inside a transfer while static objects go away at exit.
    static URLSession* session = new URLSession;
    return *session;
}

URLSession::URLSession()
{
    initializeCurlOnce();
}

URLSession::~URLSession()
{
    std::shared_ptr<Engine> engine;
    {
        std::lock_guard lock(m_mutex);
        engine = std::move(m_engine);
    }
    if (engine)
        engine->stop();
}

std::shared_ptr<URLSession::Engine> URLSession::engine()
{
    std::lock_guard lock(m_mutex);
    if (!m_engine) {
        m_engine = std::make_shared<Engine>();
        m_engine->start();
    }
    return m_engine;
}

URLResult URLSession::sendSynchronous(const URLRequest& request)
{
    if (!request.url()) {
        URLResult result;
        result.error = badURLError();
        return result;
    }
    thread_local ThreadHandle threadHandle;
    // A nested call on the same thread (from inside a callback) gets a handle of its own.
    ThreadHandle nested;
    ThreadHandle& handle = threadHandle.busy ? nested : threadHandle;
    if (!handle.easy)
        handle.easy = curl_easy_init();
    else
        curl_easy_reset(handle.easy);
    handle.busy = true;

    Transfer transfer;
    transfer.easy = handle.easy;
    prepare(transfer, request);
    const CURLcode code = curl_easy_perform(handle.easy);
    URLResult result = outcome(transfer, code);
    handle.busy = false;
    return result;
}

std::shared_ptr<URLTask> URLSession::sendAsynchronous(const URLRequest& request, Completion completion, CompletionQueue queue)
{
    auto engine = this->engine();
    auto task = std::make_shared<SessionTask>(std::move(completion), queue, engine);
    if (!request.url()) {
        URLResult result;
        result.error = badURLError();
        task->finish(std::move(result));
        return task;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = engine->takeHandle();
    prepare(*transfer, request);
    engine->add(task, std::move(transfer));
    return task;
}
