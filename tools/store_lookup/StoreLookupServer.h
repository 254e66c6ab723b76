#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The stand-in for the store's lookup service: "/lookup?id=<store identifier>", by GET or POST,
// answers {"resultCount": n, "results": [{"version", "trackName", "releaseNotes", "artworkUrl100"}]}
// from a data file, and serves each product's artwork under "/artwork/<file>" itself.
//
// The data file is a JSON object {"products": [{"trackId", "trackName", "version", "releaseNotes",
// "artwork"}]}, where "artwork" names a PNG or JPEG file beside the data file. An unknown identifier
// gets an empty list, as the store answers it.
//
// It listens on 127.0.0.1 only, answers on its own threads and never compresses a reply; every
// method is safe from any thread.
class StoreLookupServer {
public:
    // What a lookup answers: the data file's products, or one of the failures a client must bear.
    enum class Behaviour {
        Products,
        EmptyList, // {"resultCount": 0, "results": []} for every identifier
        ErrorPage, // status 500 with an HTML body
        DropConnection, // the status line and headers, then the connection closes mid-body
    };

    explicit StoreLookupServer(std::filesystem::path dataFile);
    ~StoreLookupServer();
    StoreLookupServer(const StoreLookupServer&) = delete;
    StoreLookupServer& operator=(const StoreLookupServer&) = delete;

    // Loads the data file and starts listening; 0 picks a free port. Returns the bound port, or -1
    // when the data cannot be loaded or the port cannot be bound (error() says which).
    int start(int port = 0);
    // Stops listening and waits for the server's thread. Safe to call twice.
    void stop();

    [[nodiscard]] int port() const;
    // "http://127.0.0.1:PORT", without a trailing slash: the store lookup address for the settings.
    [[nodiscard]] std::string baseURL() const;
    [[nodiscard]] std::string error() const;

    // The version every product reports instead of its own; empty goes back to the data file's.
    void setVersion(std::string version);
    void setBehaviour(Behaviour behaviour);

    static constexpr std::size_t kRequestLogLimit = 1000;
    // The latest requests (at most kRequestLogLimit) as "METHOD target", target exactly as sent.
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
