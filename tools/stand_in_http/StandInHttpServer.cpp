#include "tools/stand_in_http/StandInHttpServer.h"

#include <chrono>

#include <httplib.h>

StandInHttpServer::~StandInHttpServer()
{
    stop();
}

std::unique_ptr<httplib::Server> StandInHttpServer::make(std::size_t payloadLimit)
{
    auto server = std::make_unique<httplib::Server>();
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(1);
    // The library's default adds SO_REUSEPORT, which would let two servers share one port and split
    // its requests between them.
    server->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server->set_payload_max_length(payloadLimit);
    // The library compresses a reply whenever the client accepts it (libcurl does, brotli first).
    // Without the request's offer nothing is packed.
    server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    return server;
}

int StandInHttpServer::start(std::unique_ptr<httplib::Server> server, int port)
{
    if (m_server)
        return m_port;
    int bound = -1;
    if (port == 0)
        bound = server->bind_to_any_port(kHost);
    else if (server->bind_to_port(kHost, port))
        bound = port;
    if (bound <= 0) {
        m_error = "cannot bind " + std::string(kHost) + ":" + std::to_string(port);
        return -1;
    }

    m_listenEnded = false;
    httplib::Server* raw = server.get();
    m_thread = std::thread([this, raw] {
        raw->listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only takes effect once the accept loop runs, so wait for it before returning.
    while (!raw->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server = std::move(server);
    m_port = bound;
    return bound;
}

void StandInHttpServer::stop()
{
    if (!m_server)
        return;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = -1;
}

std::string StandInHttpServer::baseURL() const
{
    return "http://" + std::string(kHost) + ":" + std::to_string(m_port.load());
}
