#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The stand-in face-analysis service: the service's two endpoints, "/detection/detect" (a
// multipart upload of a picture with its face rectangles) and "/detection/landmark", answered in the
// service's own reply shapes. It listens on 127.0.0.1 only, answers on its own threads and never
// compresses a reply; every method is safe from any thread.
//
// Scripted mode answers what a test set for each endpoint; analysing mode reads the uploaded
// picture with FaceAnalyser and answers the configured age and gender. In both modes a request with
// the wrong api_key or api_secret gets the service's authorisation error.
class FaceServiceStandIn {
public:
    enum class Mode { Scripted, Analysing };

    struct Configuration {
        Mode mode = Mode::Scripted;
        std::string apiKey;
        std::string apiSecret;
        // Analysing mode's answers: no packaged model estimates them.
        int age = 25;
        std::string gender = "Male";
        // The largest request body taken; a larger one is refused with HTTP 413.
        std::size_t maxUploadBytes = std::size_t { 4 } << 20;
        // About the most memory the remembered requests hold; the oldest go first.
        std::size_t requestMemoryBytes = std::size_t { 16 } << 20;
        // Empty: the detector's cascade folder.
        std::filesystem::path cascadeFolder;
    };

    // One scripted answer: status and body, sent after `delay`.
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay { 0 };
    };

    // A request as the service received it.
    struct ReceivedRequest {
        std::string path;
        // Form field names in the order sent, with the size of each value in bytes.
        std::vector<std::string> fieldNames;
        std::map<std::string, std::size_t> fieldSizes;
        // Text fields' values, except api_key and api_secret, which are never kept.
        std::map<std::string, std::string> textFields;
    };

    // The service's endpoint paths.
    static constexpr const char* kDetectPath = "/detection/detect";
    static constexpr const char* kLandmarkPath = "/detection/landmark";
    // How many requests and analysed faces the service remembers: it may run for days.
    static constexpr std::size_t kMemoryLimit = 1000;
    // The most faces one upload may name.
    static constexpr std::size_t kMaxFacesPerUpload = 64;
    // The largest picture side analysed, in pixels.
    static constexpr int kMaxPictureSide = 4096;

    explicit FaceServiceStandIn(Configuration configuration);
    ~FaceServiceStandIn();
    FaceServiceStandIn(const FaceServiceStandIn&) = delete;
    FaceServiceStandIn& operator=(const FaceServiceStandIn&) = delete;

    // Starts listening on 127.0.0.1; 0 picks a free port. Returns the bound port, or -1 when it
    // cannot be bound or analysing mode cannot load its cascades (error() says which).
    int start(int port = 0);
    // Stops listening, ends every scripted delay and waits for the server's thread. Safe to call twice.
    void stop();

    [[nodiscard]] int port() const;
    // "http://127.0.0.1:PORT", without a trailing slash: the client's endpoint.
    [[nodiscard]] std::string baseURL() const;
    [[nodiscard]] std::string error() const;

    // Scripted mode: every request to `path` (kDetectPath or kLandmarkPath) gets this reply...
    void setReply(const std::string& path, Reply reply);
    // ...after the queued ones, each answered once in the order queued.
    void queueReply(const std::string& path, Reply reply);
    void clearReplies();

    // The latest requests that passed the key check (at most kMemoryLimit of them, and about
    // Configuration::requestMemoryBytes, though the latest is always there), in arrival order. A
    // refused request is never remembered.
    [[nodiscard]] std::vector<ReceivedRequest> requests() const;
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
