/*
 * Serves store lookups and artwork over cpp-httplib from products parsed out of a JSON data file.
 * start() reads and checks the file into StoreProduct records, sets up a loopback server and runs
 * its accept loop on a thread; stop() ends that loop and joins it, and m_lifecycle keeps the two
 * apart. Each handler logs its request into a bounded deque, and lookups copy the behaviour and
 * version override under m_mutex before building a JSON reply from the products. Artwork is served
 * only under file names that some product lists, read from the data file's folder.
 */
#include "tools/store_lookup/StoreLookupServer.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/BoundedFileRead.h"

using nlohmann::json;

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJsonType = "text/javascript; charset=utf-8";
// 1 MiB, the size the error text in load() names.
constexpr std::uintmax_t kMaxDataFileBytes = 1 << 20;
// 4 MiB per artwork file; a larger file counts as unreadable and ends in a 404.
constexpr std::uintmax_t kMaxArtworkBytes = 4 << 20;
// The body length a DropConnection reply announces but never sends.
constexpr std::size_t kDroppedBodyLength = 1024;

// One product as read from the data file; every field is required text.
struct StoreProduct {
    std::string trackId;
    std::string trackName;
    std::string version;
    std::string releaseNotes;
    std::string artwork; // a file name beside the data file
};

// Returns entry[key] only when it is a JSON string; a missing key or any other type throws with
// the product's position, e.g. product 2 has no text "version".
std::string textField(const json& entry, const char* key, std::size_t index)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        throw std::runtime_error("product " + std::to_string(index) + " has no text \"" + key + "\"");
    return found->get<std::string>();
}

// A plain file name: no folder part, so the data file cannot hand out files from elsewhere.
bool isPlainFileName(const std::string& name)
{
    // Examples: "icon.png" passes, while "art/icon.png", "..", "a\b.jpg" and "" fail.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Turns the data file's text into products, throwing exceptions that load() turns into error():
// json::parse fails on malformed text, and each product must be an object with five text fields
// and a plain artwork name. An empty "products" list is accepted and makes every lookup answer no
// results.
std::vector<StoreProduct> parseProducts(const std::string& text)
{
    const json data = json::parse(text);
    if (!data.is_object() || !data.contains("products") || !data["products"].is_array())
        throw std::runtime_error("the data file is no object with a \"products\" list");
    std::vector<StoreProduct> products;
    // The position of the current product, used only in error messages.
    std::size_t index = 0;
    for (const auto& entry : data["products"]) {
        if (!entry.is_object())
            throw std::runtime_error("product " + std::to_string(index) + " is no object");
        StoreProduct product { textField(entry, "trackId", index), textField(entry, "trackName", index),
            textField(entry, "version", index), textField(entry, "releaseNotes", index),
            textField(entry, "artwork", index) };
        if (!isPlainFileName(product.artwork))
            throw std::runtime_error("product " + std::to_string(index) + ": artwork must be a file name beside the data file");
        products.push_back(std::move(product));
        ++index;
    }
    return products;
}

// Chooses by suffix alone, case-sensitively: "a.png" is PNG, while "a.PNG" and every other name
// are sent as JPEG.
std::string contentTypeOf(const std::string& file)
{
    return file.ends_with(".png") ? "image/png" : "image/jpeg";
}

} // namespace

class StoreLookupServer::Impl {
public:
    explicit Impl(std::filesystem::path dataFile)
        : m_dataFile(std::move(dataFile))
    {
    }

    // Reloads the data file on each start, so edits made between stop() and start() take effect. A
    // start() while running returns the current port without reloading.
    int start(int port)
    {
        std::lock_guard lock(m_lifecycle);
        if (m_server)
            return m_port;
        if (!load())
            return -1;

        auto server = std::make_unique<httplib::Server>();
        // Without it every loopback request waits for the delayed ACK.
        server->set_tcp_nodelay(true);
        // One request per connection, so an idle client never holds stop().
        server->set_keep_alive_max_count(1);
        // Without SO_REUSEPORT (the library's default): two servers must not share one port.
        server->set_socket_options([](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        // Request bodies are limited to 64 KiB.
        server->set_payload_max_length(64 << 10);
        // No compression on loopback: without the client's offer nothing is packed.
        server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // GET and POST share one handler, so both are logged and answered alike.
        const auto lookup = [this](const httplib::Request& request, httplib::Response& response) { answerLookup(request, response); };
        server->Get("/lookup", lookup);
        server->Post("/lookup", lookup);
        // The pattern admits no slash, and answerArtwork serves only names listed by the products,
        // so no other file in the folder is reachable.
        server->Get("/artwork/([^/]+)", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            answerArtwork(request.matches[1], response);
        });
        // Any exception leaving a handler becomes a 500 with a JSON errorMessage.
        server->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(json { { "errorMessage", "internal error" } }.dump(), kJsonType);
        });

        int bound = -1;
        // bind_to_any_port gives the chosen port or a negative value, so bound <= 0 covers both
        // ways of failing.
        if (port == 0)
            bound = server->bind_to_any_port(kHost);
        else if (server->bind_to_port(kHost, port))
            bound = port;
        if (bound <= 0) {
            setError("cannot bind " + std::string(kHost) + ":" + std::to_string(port));
            return -1;
        }
        m_listenEnded = false;
        httplib::Server* raw = server.get();
        m_thread = std::thread([this, raw] {
            raw->listen_after_bind();
            // Also set when listen_after_bind returns at once, so the wait loop below cannot spin
            // forever.
            m_listenEnded = true;
        });
        // stop() only takes effect once the accept loop runs.
        while (!raw->is_running() && !m_listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_server = std::move(server);
        m_port = bound;
        return bound;
    }

    // Holding m_lifecycle keeps stop() from interleaving with start(); a second call finds
    // m_server empty and returns.
    void stop()
    {
        std::lock_guard lock(m_lifecycle);
        if (!m_server)
            return;
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
        // Destroyed only after the join, since the thread uses the raw pointer until listen
        // returns.
        m_server.reset();
        m_port = -1;
    }

    int port() const { return m_port; }
    std::string baseURL() const { return "http://" + std::string(kHost) + ":" + std::to_string(m_port.load()); }

    std::string error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    void setVersion(std::string version)
    {
        std::lock_guard lock(m_mutex);
        m_version = std::move(version);
    }

    void setBehaviour(Behaviour behaviour)
    {
        std::lock_guard lock(m_mutex);
        m_behaviour = behaviour;
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return { m_requests.begin(), m_requests.end() };
    }

private:
    // A missing, unreadable or oversize file and any parse failure all leave m_products as it was
    // and return false with error() set.
    bool load()
    {
        const auto read = BoundedFileRead::of(m_dataFile, kMaxDataFileBytes);
        if (read.status != BoundedFileRead::Status::Read) {
            setError("cannot read " + m_dataFile.string()
                + (read.status == BoundedFileRead::Status::TooLarge ? " (larger than 1 MiB)" : ""));
            return false;
        }
        try {
            m_products = parseProducts(read.bytes);
        } catch (const std::exception& failure) {
            setError(m_dataFile.string() + ": " + failure.what());
            return false;
        }
        return true;
    }

    void setError(std::string error)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }

    // Keeps the latest kRequestLogLimit entries: at the limit the oldest is dropped first, so the
    // 1001st request evicts the first.
    void record(const httplib::Request& request)
    {
        std::lock_guard lock(m_mutex);
        if (m_requests.size() == kRequestLogLimit)
            m_requests.pop_front();
        m_requests.push_back(request.method + " " + request.target);
    }

    // Logs first, so failing behaviours also show in requests(). Behaviour and version are copied
    // under m_mutex so that a concurrent setter cannot change them mid-reply. ErrorPage and
    // DropConnection answer before the id check; EmptyList still needs id and otherwise answers
    // 400.
    void answerLookup(const httplib::Request& request, httplib::Response& response)
    {
        record(request);
        Behaviour behaviour;
        std::string version;
        {
            std::lock_guard lock(m_mutex);
            behaviour = m_behaviour;
            version = m_version;
        }
        switch (behaviour) {
        case Behaviour::ErrorPage:
            response.status = 500;
            response.set_content("<!DOCTYPE html><html><head><title>500</title></head><body><h1>Internal Server Error</h1></body></html>",
                "text/html; charset=utf-8");
            return;
        case Behaviour::DropConnection:
            // The headers promise a body that never comes: the client sees the connection end.
            response.set_content_provider(kDroppedBodyLength, kJsonType, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        case Behaviour::EmptyList:
        case Behaviour::Products:
            break;
        }
        if (!request.has_param("id")) {
            response.status = 400;
            response.set_content(json { { "errorMessage", "missing parameter id" } }.dump(), kJsonType);
            return;
        }
        const std::string identifier = request.get_param_value("id");
        json results = json::array();
        // Every product whose trackId equals id is listed, so a repeated identifier gives several
        // results; EmptyList skips the loop and yields resultCount 0.
        if (behaviour == Behaviour::Products) {
            for (const auto& product : m_products) {
                if (product.trackId != identifier)
                    continue;
                results.push_back({ { "trackId", product.trackId }, { "trackName", product.trackName },
                    { "version", version.empty() ? product.version : version }, { "releaseNotes", product.releaseNotes },
                    { "artworkUrl100", baseURL() + "/artwork/" + product.artwork } });
            }
        }
        const json reply = { { "resultCount", results.size() }, { "results", results } };
        // Compact output; invalid UTF-8, such as in a version given to setVersion, becomes U+FFFD
        // instead of throwing.
        response.set_content(reply.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
    }

    // Tries each product naming this file; when a read fails (absent, unreadable or over 4 MiB)
    // the loop goes on, and without a success the reply is a 404, as for an unknown name.
    void answerArtwork(const std::string& file, httplib::Response& response) const
    {
        for (const auto& product : m_products) {
            if (product.artwork != file)
                continue;
            const auto read = BoundedFileRead::of(m_dataFile.parent_path() / file, kMaxArtworkBytes);
            if (read.status == BoundedFileRead::Status::Read) {
                response.set_content(read.bytes, contentTypeOf(file));
                return;
            }
        }
        response.status = 404;
        response.set_content("not found", "text/plain; charset=utf-8");
    }

    const std::filesystem::path m_dataFile;
    // Filled by load() only while no server runs, then only read by the handlers.
    std::vector<StoreProduct> m_products;

    std::mutex m_lifecycle;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded { false };
    std::atomic<int> m_port { -1 };

    // Guards m_error, m_version, m_behaviour and m_requests; mutable so that const readers can
    // lock it.
    mutable std::mutex m_mutex;
    std::string m_error;
    // Empty means each product reports its own version.
    std::string m_version;
    Behaviour m_behaviour = Behaviour::Products;
    std::deque<std::string> m_requests;
};

StoreLookupServer::StoreLookupServer(std::filesystem::path dataFile)
    : m_impl(std::make_unique<Impl>(std::move(dataFile)))
{
}

// Joins the server thread before Impl is destroyed, since the handlers capture this.
StoreLookupServer::~StoreLookupServer()
{
    m_impl->stop();
}

int StoreLookupServer::start(int port) { return m_impl->start(port); }
void StoreLookupServer::stop() { m_impl->stop(); }
int StoreLookupServer::port() const { return m_impl->port(); }
std::string StoreLookupServer::baseURL() const { return m_impl->baseURL(); }
std::string StoreLookupServer::error() const { return m_impl->error(); }
void StoreLookupServer::setVersion(std::string version) { m_impl->setVersion(std::move(version)); }
void StoreLookupServer::setBehaviour(Behaviour behaviour) { m_impl->setBehaviour(behaviour); }
std::vector<std::string> StoreLookupServer::requests() const { return m_impl->requests(); }
