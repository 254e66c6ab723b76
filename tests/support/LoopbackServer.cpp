#include "LoopbackServer.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Enough for the requests a test holds at a gate beside its quick ones.
constexpr size_t kWorkerThreads = 32;
// Debian's compiled cpp-httplib listens with a backlog of 5: a burst of connections beyond that
// waits a second for the SYN to be resent.
constexpr int kListenBacklog = 128;

// Header names are stored lower-cased, e.g. "Content-Type" as "content-type", so that header() can
// find them by a lower-cased key.
LoopbackRequest fromLibrary(const httplib::Request& request)
{
    LoopbackRequest out;
    out.method = request.method;
    out.path = request.path;
    out.target = request.target;
    out.body = request.body;
    for (const auto& match : request.matches)
        out.matches.push_back(match.str());
    for (const auto& [name, value] : request.headers)
        out.headers.emplace(lowerCase(name), value);
    for (const auto& [name, value] : request.params)
        out.parameters.emplace(name, value);
    return out;
}

void toLibrary(const LoopbackReply& reply, httplib::Response& response)
{
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.headers.emplace(name, value);
    response.body = reply.body;
}

} // namespace

std::string LoopbackRequest::header(const std::string& name) const
{
    const auto found = headers.find(lowerCase(name));
    return found == headers.end() ? std::string() : found->second;
}

std::string LoopbackRequest::parameter(const std::string& name) const
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

// Every entry whose name matches in any case is removed before the new one is appended, so the
// replaced header moves to the end. For example, {("content-type","a"),("X","b")} followed by
// setHeader("Content-Type","c") leaves {("X","b"),("Content-Type","c")}.
void LoopbackReply::setHeader(const std::string& name, const std::string& value)
{
    const std::string key = lowerCase(name);
    std::erase_if(headers, [&](const auto& header) { return lowerCase(header.first) == key; });
    headers.emplace_back(name, value);
}

class LoopbackServer::Impl {
public:
    Impl()
    {
        m_server.set_tcp_nodelay(true); // or every request waits for the delayed ACK
        // One request per connection; keepConnectionsAlive() raises this limit.
        m_server.set_keep_alive_max_count(1);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
        // The library compresses replies whenever the client accepts it (libcurl does); tests see
        // the bytes their handler gave instead.
        m_server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            // The request is const in the hook's signature, so the header is erased through
            // const_cast. Returning Unhandled lets normal routing go on to the test's handlers.
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // SO_REUSEADDR lets a port be bound again while old connections linger in TIME_WAIT. The
        // socket is recorded so that start() can call listen on it again with a larger backlog.
        m_server.set_socket_options([this](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            m_listener = socket;
        });
    }

    void keepConnectionsAlive()
    {
        // The one-second idle timeout limits how long a kept-alive connection with no request
        // stays open.
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_keep_alive_timeout(1);
    }

    static httplib::Server::Handler adapt(LoopbackHandler handler)
    {
        return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            LoopbackReply reply;
            handler(fromLibrary(request), reply);
            toLibrary(reply, response);
        };
    }

    int start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Zero or a negative value means binding failed, so no thread is started.
        if (m_port <= 0)
            return -1;
        // Calling listen again on the bound socket replaces the library's backlog with
        // kListenBacklog.
        if (m_listener >= 0)
            ::listen(m_listener, kListenBacklog);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing to a server that is not listening yet, and the accept loop would then
        // run for ever: wait until it runs.
        while (!m_server.is_running())
            std::this_thread::yield();
        return m_port;
    }

    void stop()
    {
        // joinable() is false before start() and after a first stop(), so a second call, including
        // the destructor's, does nothing.
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    httplib::Server m_server;
    std::thread m_thread;
    socket_t m_listener = -1;
    int m_port = -1;
};

LoopbackServer::LoopbackServer()
    : m_impl(std::make_unique<Impl>())
{
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::get(const std::string& pattern, LoopbackHandler handler)
{
    m_impl->m_server.Get(pattern, Impl::adapt(std::move(handler)));
}

void LoopbackServer::post(const std::string& pattern, LoopbackHandler handler)
{
    m_impl->m_server.Post(pattern, Impl::adapt(std::move(handler)));
}

void LoopbackServer::keepConnectionsAlive() { m_impl->keepConnectionsAlive(); }
int LoopbackServer::start() { return m_impl->start(); }
void LoopbackServer::stop() { m_impl->stop(); }
int LoopbackServer::port() const { return m_impl->m_port; }

std::string LoopbackServer::url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_impl->m_port) + target;
}

int closedLoopbackPort()
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(sock);
    return port;
}
