#include "platform/foundation/URLSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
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

URLError unsupportedURLError(const URL& url)
{
    return URLError { URLError::kUnsupportedURL, "unsupported URL: \"" + url.scheme() + "\" addresses are not loaded, only http and https" };
}

// Transfers speak http and https only: an address a server hands out must never read a local file
// (nor block the main loop on a pipe, which libcurl would read with blocking calls).
bool isWebURL(const URL& url)
{
    return url.scheme() == "http" || url.scheme() == "https";
}

// The request's URL when the session may load it, else the error it fails with.
std::optional<URLError> refusalOf(const URLRequest& request)
{
    if (!request.url())
        return badURLError();
    if (!isWebURL(*request.url()))
        return unsupportedURLError(*request.url());
    return std::nullopt;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "scheme://host:port" of `reference` read against `base` (libcurl's own URL parser, the one it
// follows redirects with), with the scheme's default port filled in; none when it does not parse.
std::optional<std::string> originOf(const std::string& base, std::string_view reference = {})
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return std::nullopt;
    std::optional<std::string> origin;
    bool ok = curl_url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
    if (ok && !reference.empty())
        ok = curl_url_set(parsed, CURLUPART_URL, std::string(reference).c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (ok && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = lowercased(std::string(scheme) + "://" + host + ":" + port);
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

std::string withoutLineBreaks(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// What a request sets on its handle besides its URL, body, header list and receivers. A kept handle
// whose last request had the same options goes on as it is: no reset, and none of the option texts
// parsed and copied again.
struct HandleOptions {
    std::string method;
    bool hasBody = false;
    double timeout = 0;
    bool followsRedirects = true;
    bool operator==(const HandleOptions&) const = default;
};

HandleOptions optionsOf(const URLRequest& request)
{
    HandleOptions options;
    options.method = request.method();
    std::transform(options.method.begin(), options.method.end(), options.method.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    options.hasBody = request.body().has_value();
    options.timeout = request.timeout();
    options.followsRedirects = request.redirects() == URLRequest::Redirects::Followed;
    return options;
}

// An easy handle and the options its last request left on it (none: unknown, reset before use).
struct EasyHandle {
    CURL* easy = nullptr;
    std::optional<HandleOptions> options;
};

// Everything one transfer needs while it runs and what it gathered.
struct Transfer {
    EasyHandle handle;
    curl_slist* headers = nullptr;
    std::string requestBody;
    HeaderFields responseHeaders;
    std::string responseBody;
    // The body is counted as libcurl hands it over, after any content decoding: a small compressed
    // answer may unpack to gigabytes.
    std::size_t maximumBodySize = 0;
    bool bodyTooLarge = false;
    std::string host;
    std::string url;
    // A request with a body that follows redirects: it may be sent to its own origin only.
    bool keepsToOrigin = false;
    // The status of the answer whose header fields are arriving.
    int status = 0;
    // The origin of a redirect that was not followed.
    std::optional<std::string> refusedRedirect;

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

int statusOf(std::string_view statusLine)
{
    // "HTTP/1.1 307 Temporary Redirect"
    const size_t space = statusLine.find(' ');
    int status = 0;
    for (size_t i = space + 1; space != std::string_view::npos && i < statusLine.size() && i <= space + 3; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return 0;
        status = status * 10 + (statusLine[i] - '0');
    }
    return status;
}

// False when a redirect would carry the request's body and header fields out of its origin.
bool mayFollow(Transfer& transfer, std::string_view location)
{
    if (!transfer.keepsToOrigin || transfer.status < 300 || transfer.status > 399)
        return true;
    const std::optional<std::string> origin = originOf(transfer.url);
    const std::optional<std::string> target = originOf(transfer.url, location);
    if (origin && target == origin)
        return true;
    transfer.refusedRedirect = target.value_or("an address that does not parse");
    return false;
}

size_t receiveHeader(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    auto& fields = transfer.responseHeaders;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim answer or a redirect came before; keep the last answer's.
        fields.clear();
        transfer.status = statusOf(line);
    } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        if (!fields.empty())
            fields.back().second.append(" ").append(trimmed(line));
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Any count but the line's ends the transfer before libcurl follows the redirect.
        if (isSameHeaderName(name, "Location") && !mayFollow(transfer, value))
            return 0;
        // Repeated fields become one, their values joined, so the fields read as a dictionary.
        if (fields.empty())
            fields.reserve(8); // room for a usual answer's fields at once
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return isSameHeaderName(field.first, name); });
        if (it == fields.end())
            fields.emplace_back(name, value);
        else
            it->second.append(", ").append(value);
    }
    return size * count;
}

// Sets the options that stay the same across requests with the same HandleOptions on a reset handle.
void prepareHandle(CURL* easy, const HandleOptions& options)
{
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.followsRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "tingxi");
    if (options.timeout > 0) {
        const long millis = static_cast<long>(std::ceil(options.timeout * 1000.0));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis);
    }

    const std::string& method = options.method;
    if (options.hasBody) {
        // The body itself is the transfer's (prepareTransfer), which also makes the request a POST.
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
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
}

// Sets what belongs to this one transfer: URL, body, header fields and where the answer goes.
void prepareTransfer(Transfer& transfer, const URLRequest& request)
{
    CURL* easy = transfer.handle.easy;
    transfer.host = request.url()->host();
    transfer.url = request.url()->absoluteString();
    transfer.keepsToOrigin = request.body() && request.redirects() == URLRequest::Redirects::Followed;
    transfer.maximumBodySize = request.maximumBodySize() > 0 ? request.maximumBodySize() : Settings::shared().maxReplyBytes();
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    if (request.body()) {
        transfer.requestBody = *request.body();
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.data());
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
    if (!hasExpect && request.body())
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
}

// Readies the transfer's handle for the request: a handle whose last request set other options is
// reset and set up again first.
void prepare(Transfer& transfer, const URLRequest& request)
{
    HandleOptions wanted = optionsOf(request);
    EasyHandle& handle = transfer.handle;
    if (handle.options != wanted) {
        curl_easy_reset(handle.easy);
        prepareHandle(handle.easy, wanted);
        handle.options = std::move(wanted);
    }
    prepareTransfer(transfer, request);
}

URLResult outcome(Transfer& transfer, CURLcode code)
{
    URLResult result;
    long status = 0;
    curl_easy_getinfo(transfer.handle.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK || status > 0) {
        URLResponse response;
        response.statusCode = static_cast<int>(status);
        response.headerFields = std::move(transfer.responseHeaders);
        char* effective = nullptr;
        if (curl_easy_getinfo(transfer.handle.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response.url = effective;
        result.response = std::move(response);
    }
    if (transfer.refusedRedirect) {
        Log::write("URL loading: a request with a body to " + transfer.host + " was redirected to " + *transfer.refusedRedirect
            + "; not followed");
        result.error = URLError { URLError::kRedirectRefused,
            "redirected to another origin (" + *transfer.refusedRedirect + "); a request with a body follows redirects only within its own" };
        return result;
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

// The calling thread's own handle, kept between its requests with its connections and DNS cache.
struct ThreadHandle {
    EasyHandle handle;
    bool busy = false;
    ~ThreadHandle()
    {
        if (handle.easy)
            curl_easy_cleanup(handle.easy);
    }
};

class SessionTask;

} // namespace

// The main run loop runs every asynchronous transfer of a session on a curl multi handle: the loop
// sleeps on an epoll descriptor that holds curl's sockets and wakes at curl's deadline, so a
// request made on the main thread goes out and comes back without a thread hop. Other threads hand
// their requests and cancellations to the main loop.
class URLSession::Engine : public RunLoopSource, public std::enable_shared_from_this<URLSession::Engine> {
public:
    Engine();
    ~Engine() override;
    void start();
    void stop();
    void add(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer);
    void abort(const std::shared_ptr<SessionTask>& task);
    // An idle handle of an ended transfer, or a new one. Any thread.
    EasyHandle takeHandle();

    [[nodiscard]] int descriptor() const override { return m_epoll; }
    [[nodiscard]] double secondsUntilDue() const override;
    void perform(Wake wake) override;

private:
    using Clock = std::chrono::steady_clock;
    static int watchSocket(CURL* easy, curl_socket_t socket, int what, void* engine, void* socketData);
    static int setDeadline(CURLM* multi, long milliseconds, void* engine);
    static int closeSocket(void* engine, curl_socket_t socket);
    void addOnLoop(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer);
    void abortOnLoop(const std::shared_ptr<SessionTask>& task);
    // Lets curl act on the sockets the wake names: each ready one, or, when the only socket in
    // the set waits for input and the loop saw the set readable, that socket without asking which.
    void actOnSockets(Wake wake);
    // Lets curl run the time-outs that are due and hands over the transfers that ended.
    void runDueTimeouts();
    void collectFinished();
    void finishAll();
    // Keeps the handle for a later transfer; it keeps its connections in the multi handle's cache.
    void recycle(EasyHandle handle);

    CURLM* m_multi = nullptr;
    int m_epoll = -1;
    std::mutex m_idleMutex;
    std::vector<EasyHandle> m_idle;
    // The main loop's thread only.
    bool m_stopped = false;
    std::optional<Clock::time_point> m_deadline;
    bool m_socketsSeenLastTime = true;
    // The sockets in the epoll set and the events asked for. A socket that curl stops watching (an
    // idle connection kept for the next request) stays in the set, parked, so that reusing it costs
    // no system call; it leaves the set when it is closed, or when it stirs while parked.
    struct WatchedSocket {
        uint32_t events = 0;
        bool parked = false;
    };
    std::unordered_map<curl_socket_t, WatchedSocket> m_sockets;
    std::unordered_map<CURL*, std::pair<std::shared_ptr<SessionTask>, std::unique_ptr<Transfer>>> m_active;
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
        completion(std::move(result));
    }

    URLSession::Completion m_completion;
    const URLSession::CompletionQueue m_queue;
    std::weak_ptr<URLSession::Engine> m_engine;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_posted { false };
};

} // namespace

URLSession::Engine::Engine() : m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
    initializeCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Engine::watchSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Engine::setDeadline);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

URLSession::Engine::~Engine()
{
    for (const EasyHandle& handle : m_idle)
        curl_easy_cleanup(handle.easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    if (m_epoll >= 0)
        close(m_epoll);
}

void URLSession::Engine::start()
{
    if (RunLoop::main().isLoopThread()) {
        RunLoop::main().addSource(shared_from_this());
        return;
    }
    RunLoop::main().post([self = shared_from_this()] {
        if (!self->m_stopped)
            RunLoop::main().addSource(self);
    });
}

void URLSession::Engine::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    RunLoop::main().removeSource(this);
    finishAll();
}

int URLSession::Engine::watchSocket(CURL*, curl_socket_t socket, int what, void* engine, void*)
{
    auto& self = *static_cast<Engine*>(engine);
    const auto known = self.m_sockets.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (known != self.m_sockets.end())
            known->second.parked = true;
        return 0;
    }
    epoll_event event {};
    event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    event.data.fd = socket;
    if (known != self.m_sockets.end()) {
        known->second.parked = false;
        if (known->second.events == event.events)
            return 0;
        if (epoll_ctl(self.m_epoll, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
            epoll_ctl(self.m_epoll, EPOLL_CTL_ADD, socket, &event);
        known->second.events = event.events;
        return 0;
    }
    if (epoll_ctl(self.m_epoll, EPOLL_CTL_ADD, socket, &event) != 0 && errno == EEXIST)
        epoll_ctl(self.m_epoll, EPOLL_CTL_MOD, socket, &event);
    self.m_sockets.emplace(socket, WatchedSocket { event.events, false });
    return 0;
}

int URLSession::Engine::closeSocket(void* engine, curl_socket_t socket)
{
    // A closed descriptor's number comes back for the next socket: it must not look watched then.
    auto& self = *static_cast<Engine*>(engine);
    if (self.m_sockets.erase(socket) > 0)
        epoll_ctl(self.m_epoll, EPOLL_CTL_DEL, socket, nullptr);
    return close(socket);
}

int URLSession::Engine::setDeadline(CURLM*, long milliseconds, void* engine)
{
    auto& self = *static_cast<Engine*>(engine);
    if (milliseconds < 0) {
        self.m_deadline.reset();
        return 0;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    const bool sooner = !self.m_deadline || deadline < *self.m_deadline;
    self.m_deadline = deadline;
    // An outer event loop that sleeps until the old deadline must look again.
    if (sooner)
        RunLoop::main().wake();
    return 0;
}

double URLSession::Engine::secondsUntilDue() const
{
    if (!m_deadline)
        return -1;
    return std::max(0.0, std::chrono::duration<double>(*m_deadline - Clock::now()).count());
}

void URLSession::Engine::perform(Wake wake)
{
    actOnSockets(wake);
    runDueTimeouts();
}

void URLSession::Engine::actOnSockets(Wake wake)
{
    int running = 0;
    // Woken by the deadline alone, the sockets can wait for the next pass (the loop's next look
    // finds the epoll set readable at once), but never for two passes in a row.
    const bool lookAtSockets = wake == Wake::Readable || !m_socketsSeenLastTime;
    m_socketsSeenLastTime = lookAtSockets;
    if (!lookAtSockets)
        return;
    // One transfer waiting for its answer, the common case: the set was seen readable and holds
    // nothing but that socket, so the answer is there and asking the set which socket it was would
    // only cost a system call.
    if (wake == Wake::Readable && m_sockets.size() == 1) {
        const auto& [socket, watched] = *m_sockets.begin();
        if (!watched.parked && watched.events == EPOLLIN) {
            curl_multi_socket_action(m_multi, socket, CURL_CSELECT_IN, &running);
            return;
        }
    }
    std::array<epoll_event, 16> events {};
    const int ready = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 0);
    for (int index = 0; index < ready; ++index) {
        const epoll_event& event = events[static_cast<std::size_t>(index)];
        const int socket = event.data.fd;
        if (const auto known = m_sockets.find(socket); known == m_sockets.end() || known->second.parked) {
            // An idle connection stirred (the server closed it, most likely): curl looks at it when it
            // next wants it; until then it must not keep waking the loop.
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
            if (known != m_sockets.end())
                m_sockets.erase(known);
            continue;
        }
        const uint32_t flags = event.events;
        const int mask = ((flags & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((flags & EPOLLOUT) ? CURL_CSELECT_OUT : 0)
            | ((flags & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
        curl_multi_socket_action(m_multi, socket, mask, &running);
    }
}

void URLSession::Engine::runDueTimeouts()
{
    if (m_deadline && *m_deadline <= Clock::now()) {
        int running = 0;
        m_deadline.reset();
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    collectFinished();
}

void URLSession::Engine::collectFinished()
{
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
        EasyHandle handle = std::move(transfer->handle);
        transfer.reset();
        recycle(std::move(handle));
        task->finish(std::move(result));
    }
}

void URLSession::Engine::add(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer)
{
    if (RunLoop::main().isLoopThread()) {
        addOnLoop(std::move(task), std::move(transfer));
        return;
    }
    // A task holds what it captures by copy: the transfer travels in a shared box.
    auto box = std::make_shared<std::unique_ptr<Transfer>>(std::move(transfer));
    RunLoop::main().post([self = shared_from_this(), task = std::move(task), box] { self->addOnLoop(task, std::move(*box)); });
}

void URLSession::Engine::addOnLoop(std::shared_ptr<SessionTask> task, std::unique_ptr<Transfer> transfer)
{
    if (m_stopped) {
        URLResult result;
        result.error = cancelledError();
        task->finish(std::move(result));
        curl_easy_cleanup(transfer->handle.easy);
        return;
    }
    if (task->isCancelled()) {
        recycle(std::move(transfer->handle));
        return;
    }
    CURL* easy = transfer->handle.easy;
    // The connections this transfer opens close through the engine, which keeps the epoll set.
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Engine::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    m_active.emplace(easy, std::make_pair(std::move(task), std::move(transfer)));
    curl_multi_add_handle(m_multi, easy);
    // The request goes out now rather than on the loop's next pass, so that whatever the caller
    // does before it turns the loop overlaps the server's work.
    runDueTimeouts();
}

void URLSession::Engine::abort(const std::shared_ptr<SessionTask>& task)
{
    if (RunLoop::main().isLoopThread()) {
        abortOnLoop(task);
        return;
    }
    RunLoop::main().post([self = shared_from_this(), task] { self->abortOnLoop(task); });
}

void URLSession::Engine::abortOnLoop(const std::shared_ptr<SessionTask>& task)
{
    const auto it = std::find_if(m_active.begin(), m_active.end(), [&](const auto& entry) { return entry.second.first == task; });
    if (it == m_active.end())
        return;
    CURL* easy = it->first;
    curl_multi_remove_handle(m_multi, easy);
    m_active.erase(it);
    // Stopped half-way: the handle is set up afresh before its next use.
    recycle(EasyHandle { easy, std::nullopt });
}

EasyHandle URLSession::Engine::takeHandle()
{
    {
        std::lock_guard lock(m_idleMutex);
        if (!m_idle.empty()) {
            EasyHandle handle = std::move(m_idle.back());
            m_idle.pop_back();
            return handle;
        }
    }
    return EasyHandle { curl_easy_init(), std::nullopt };
}

void URLSession::Engine::recycle(EasyHandle handle)
{
    std::lock_guard lock(m_idleMutex);
    if (m_idle.size() < 16)
        m_idle.push_back(std::move(handle));
    else
        curl_easy_cleanup(handle.easy);
}

void URLSession::Engine::finishAll()
{
    for (auto& [easy, entry] : m_active) {
        curl_multi_remove_handle(m_multi, easy);
        curl_easy_cleanup(easy);
        URLResult result;
        result.error = cancelledError();
        entry.first->finish(std::move(result));
    }
    m_active.clear();
    m_deadline.reset();
}

URLSession& URLSession::shared()
{
    // Never destroyed: the main loop may still run its transfers while static objects go away at exit.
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
    if (!engine)
        return;
    // The transfers belong to the main loop's thread.
    if (RunLoop::main().isLoopThread())
        engine->stop();
    else
        RunLoop::main().post([engine] { engine->stop(); });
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
    if (auto refusal = refusalOf(request)) {
        URLResult result;
        result.error = std::move(refusal);
        return result;
    }
    thread_local ThreadHandle threadHandle;
    // A nested call on the same thread (from inside a callback) gets a handle of its own.
    ThreadHandle nested;
    ThreadHandle& own = threadHandle.busy ? nested : threadHandle;
    if (!own.handle.easy)
        own.handle.easy = curl_easy_init();
    own.busy = true;

    // The transfer borrows the thread's handle and gives it back with the options it left.
    Transfer transfer;
    transfer.handle = std::move(own.handle);
    prepare(transfer, request);
    const CURLcode code = curl_easy_perform(transfer.handle.easy);
    URLResult result = outcome(transfer, code);
    own.handle = std::move(transfer.handle);
    own.busy = false;
    return result;
}

std::shared_ptr<URLTask> URLSession::sendAsynchronous(const URLRequest& request, Completion completion, CompletionQueue queue)
{
    auto engine = this->engine();
    auto task = std::make_shared<SessionTask>(std::move(completion), queue, engine);
    if (auto refusal = refusalOf(request)) {
        URLResult result;
        result.error = std::move(refusal);
        task->finish(std::move(result));
        return task;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->handle = engine->takeHandle();
    prepare(*transfer, request);
    engine->add(task, std::move(transfer));
    return task;
}
