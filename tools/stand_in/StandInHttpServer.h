#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// The HTTP side every stand-in server shares: one cpp-httplib server on 127.0.0.1, answering on its
// own thread, set up for loopback (no Nagle delay, one request per connection so that stop() is
// never held by an idle client, no port shared with another server, no compression). The stand-in
// adds its routes when it starts. Every method is safe from any thread.
class StandInHttpServer {
public:
    static constexpr const char* kHost = "127.0.0.1";

    StandInHttpServer() = default;
    ~StandInHttpServer();
    StandInHttpServer(const StandInHttpServer&) = delete;
    StandInHttpServer& operator=(const StandInHttpServer&) = delete;

    // Makes a server with `addRoutes`' routes, request bodies limited to `maxRequestBytes`, and
    // starts listening on `port` (0 picks a free one). Returns the bound port, or -1 when it is
    // already running or cannot bind (`error` says which).
    int start(int port, std::size_t maxRequestBytes, const std::function<void(httplib::Server&)>& addRoutes, std::string& error);
    // Stops listening and waits for the server's thread. Safe to call twice.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_port >= 0; }
    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a trailing slash.
    [[nodiscard]] std::string baseURL() const;

    // A program's port argument: a whole number from 0 to 65535, or none.
    [[nodiscard]] static std::optional<int> parsePort(const std::string& text);

private:
    std::mutex m_lifecycle;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded { false };
    std::atomic<int> m_port { -1 };
};
