#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The stand-in shop server: the shop's PHP endpoint paths and JSON replies, the information and
// product pages, and the pictures, all from one data folder: shop.json and the product template,
// which are never handed out, and the public folder (ShopData::kPublicFolder) with the files that
// are. It listens on 127.0.0.1 only, answers on its own threads and never compresses a reply (on
// loopback that costs more than it saves); every method is safe from any thread.
class ShopServer {
public:
    explicit ShopServer(std::filesystem::path dataFolder);
    ~ShopServer();
    ShopServer(const ShopServer&) = delete;
    ShopServer& operator=(const ShopServer&) = delete;

    // Loads the data and starts listening; 0 picks a free port. Returns the bound port, or -1 when
    // the data cannot be loaded or the port cannot be bound (error() says which).
    int start(int port = 0);
    // Stops listening and waits for the server's thread. Safe to call twice.
    void stop();

    [[nodiscard]] int port() const;
    // "http://127.0.0.1:PORT", without a trailing slash.
    [[nodiscard]] std::string baseURL() const;
    [[nodiscard]] std::string error() const;

    // How many of the latest request targets the server remembers: it may run for days.
    static constexpr std::size_t kRequestLogLimit = 1000;

    // The latest request targets received (at most kRequestLogLimit), path and query exactly as
    // sent (still percent-escaped), in arrival order.
    [[nodiscard]] std::vector<std::string> requests() const;
    void clearRequests();

    // Makes every request to `path` (e.g. "/download_glass.php") answer this status and body
    // instead, until cleared.
    void overrideReply(const std::string& path, int status, std::string body);
    void clearOverrides();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
