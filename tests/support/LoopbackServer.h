#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One request as a loopback handler sees it.
struct LoopbackRequest {
    std::string method;
    // The path, percent-escapes decoded; `target` is path and query exactly as sent.
    std::string path;
    std::string target;
    std::string body;
    // The handler's pattern matched against the path: [0] the whole path, then each group.
    std::vector<std::string> matches;
    // Header names in lower case; a repeated header appears once per value.
    std::multimap<std::string, std::string> headers;
    // Query parameters, decoded.
    std::multimap<std::string, std::string> parameters;

    // The first value of a header (any case of its name), or "".
    [[nodiscard]] std::string header(const std::string& name) const;
    // The first value of a query parameter, or "".
    [[nodiscard]] std::string parameter(const std::string& name) const;
    [[nodiscard]] bool hasParameter(const std::string& name) const { return parameters.count(name) > 0; }
};

// The reply a loopback handler fills in; 200 with an empty body unless it says otherwise.
struct LoopbackReply {
    int status = 200;
    std::string body;
    // Sent in this order; a name may repeat.
    std::vector<std::pair<std::string, std::string>> headers;

    void setContent(std::string content, const std::string& contentType)
    {
        body = std::move(content);
        setHeader("Content-Type", contentType);
    }
    // Replaces every earlier value of the header.
    void setHeader(const std::string& name, const std::string& value);
    void addHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
    void redirectTo(const std::string& location)
    {
        status = 302;
        setHeader("Location", location);
    }
};

using LoopbackHandler = std::function<void(const LoopbackRequest&, LoopbackReply&)>;

// An HTTP server on 127.0.0.1 and a port the system picks, answering on its own threads, for tests
// that talk to a real server through libcurl. Handlers are added before start(); the first one
// whose pattern (a regular expression) matches the whole path answers, and an unmatched path gets
// 404. Replies go out as they are: never compressed, one request per connection, so that stop()
// is never held by an idle client.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void get(const std::string& pattern, LoopbackHandler handler);
    void post(const std::string& pattern, LoopbackHandler handler);

    // Lets clients reuse a connection (for benchmarks of kept-alive clients); a server that keeps
    // connections must outlive its clients, or stop() waits for them. Before start().
    void keepConnectionsAlive();

    // Binds and starts answering; returns the port, or -1 when nothing could be bound.
    int start();
    // Stops answering and waits for the requests under way. Safe to call twice.
    void stop();

    [[nodiscard]] int port() const;
    // "http://127.0.0.1:PORT" followed by `target`.
    [[nodiscard]] std::string url(const std::string& target) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// A port on 127.0.0.1 that nothing listens on: bound for a moment, then closed.
int closedLoopbackPort();
