#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// What every stand-in server shares: a cpp-httplib server set up for loopback use, bound to
// 127.0.0.1 only and run on its own thread. The owner adds its routes between make() and start(),
// and guards start() and stop() against each other.
class StandInHttpServer {
public:
    static constexpr const char* kHost = "127.0.0.1";

    StandInHttpServer() = default;
    // Stops the server.
    ~StandInHttpServer();
    StandInHttpServer(const StandInHttpServer&) = delete;
    StandInHttpServer& operator=(const StandInHttpServer&) = delete;

    // A server with the loopback settings: no Nagle delay (or each request waits for the delayed
    // ACK), one request per connection (an idle kept-alive client would hold stop()), no shared port,
    // no compression (on loopback it only costs time) and request bodies of at most `payloadLimit`.
    [[nodiscard]] static std::unique_ptr<httplib::Server> make(std::size_t payloadLimit);

    // Binds `server` to 127.0.0.1:port (0 picks a free port) and serves on its own thread. Returns
    // the bound port, or -1 when the port cannot be bound (error() says so).
    int start(std::unique_ptr<httplib::Server> server, int port);
    // Stops serving and waits for the thread. Safe to call twice.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_server != nullptr; }
    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a trailing slash.
    [[nodiscard]] std::string baseURL() const;
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded { false };
    std::atomic<int> m_port { -1 };
    std::string m_error;
};
