#pragma once

#include <mutex>
#include <string>

// The face-analysis service's client, one per process. Start-up initialises it once with the
// service's key, secret and region; the try-on screen uses it afterwards without further set-up.
// The secret is kept for signing requests and never written anywhere.
class FaceAnalysisClient {
public:
    enum class Region { China = 0, UnitedStates = 1 };

    static FaceAnalysisClient& shared();

    void initialize(std::string apiKey, std::string apiSecret, Region region);

    [[nodiscard]] bool isInitialized() const;
    [[nodiscard]] std::string apiKey() const;
    [[nodiscard]] std::string apiSecret() const;
    [[nodiscard]] Region region() const;

    // Back to the uninitialised state; for tests.
    void resetForTesting();

private:
    FaceAnalysisClient() = default;

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    std::string m_apiKey;
    std::string m_apiSecret;
    Region m_region = Region::China;
};
