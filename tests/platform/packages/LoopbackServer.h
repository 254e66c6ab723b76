#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A gate that server handlers wait at until the test opens it; the test sees how many arrived.
class Gate {
public:
    void arriveAndWait()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.wait(lock, [&] { return m_open || m_permits > 0; });
        if (!m_open)
            --m_permits;
    }
    // Lets `count` waiting (or later) arrivals through.
    void release(int count)
    {
        {
            std::lock_guard lock(m_mutex);
            m_permits += count;
        }
        m_changed.notify_all();
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    [[nodiscard]] int arrived() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    int m_permits = 0;
    bool m_open = false;
};

// An HTTP server on 127.0.0.1 and a free port, answering on its own threads. Add handlers through
// server() before start().
class LoopbackServer {
public:
    LoopbackServer()
    {
        m_server.set_tcp_nodelay(true);
        // An idle kept-alive connection holds stop() for the whole keep-alive time; tests close
        // connections at once instead.
        m_server.set_keep_alive_timeout(0);
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return m_server; }

    int start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing to a server that is not listening yet, and the accept loop would then
        // run for ever: wait until it runs.
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::yield();
        return m_port;
    }

    void stop()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string url(const std::string& target) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

// A port on 127.0.0.1 that nothing listens on: bound for a moment, then closed.
inline int closedLoopbackPort()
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
