#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/packages/FaceAnalysisReply.h"

class Picture;
struct FaceDetectionResult;

// The face-analysis service's client, one per process. Start-up initialises it once with the
// service's key, secret, region and endpoint; the try-on screen uses it afterwards without further
// set-up. Its calls are synchronous HTTP requests, safe from any thread. The key and the secret go
// to the service in the request body only and are never written anywhere else; no redirect is
// followed (a redirect is a failure), so they reach the configured address only.
class FaceAnalysisClient {
public:
    enum class Region { China = 0, UnitedStates = 1 };

    // The attributes an upload asks for, added together into its mask.
    static constexpr int kAttributeAge = 1;
    static constexpr int kAttributeGender = 4;
    static constexpr int kAttributeGlass = 32;
    // The landmark query's type 0: the service's default point set.
    static constexpr int kLandmarkDefault = 0;

    static constexpr double kUploadTimeoutSeconds = 30;
    static constexpr double kLandmarkTimeoutSeconds = 10;

    static FaceAnalysisClient& shared();

    void initialize(std::string apiKey, std::string apiSecret, Region region);
    // The service's base address, e.g. "https://host/v2"; the calls add "/detection/...".
    void setEndpoint(std::string endpoint);

    [[nodiscard]] bool isInitialized() const;
    [[nodiscard]] std::string apiKey() const;
    [[nodiscard]] std::string apiSecret() const;
    [[nodiscard]] Region region() const;
    [[nodiscard]] std::string endpoint() const;

    // In debug mode each call logs its method, path and request size and the reply's status.
    void setDebugMode(bool on);
    [[nodiscard]] bool debugMode() const;

    // Sends an offline detection's picture (as JPEG) with its face rectangles to
    // <endpoint>/detection/detect, asking for the attributes in `attributeMask`; `tag` is echoed
    // back on every face. Waits for the reply.
    [[nodiscard]] FaceAnalysisReply uploadDetection(const FaceDetectionResult& result, int attributeMask, const std::string& tag);
    // The same with the picture and the rectangles (pixels of the picture as displayed) given apart.
    [[nodiscard]] FaceAnalysisReply uploadDetection(const Picture& picture, const std::vector<Rect>& faces, int attributeMask, const std::string& tag);

    // Asks <endpoint>/detection/landmark for the points of a face an upload answered. Waits.
    [[nodiscard]] FaceAnalysisReply landmark(const std::string& faceId, int type);

    // The attribute list a mask stands for: "age,gender,glass" for 37.
    [[nodiscard]] static std::string attributeList(int attributeMask);
    // The landmark type's name on the wire: "83p" for kLandmarkDefault.
    [[nodiscard]] static std::string landmarkTypeName(int type);

    // Tests shorten the time-outs to reach the time-out road quickly.
    void setTimeoutsForTesting(double uploadSeconds, double landmarkSeconds);
    // Back to the uninitialised state with the default time-outs; for tests.
    void resetForTesting();

private:
    FaceAnalysisClient() = default;

    struct Call;
    [[nodiscard]] FaceAnalysisReply send(const Call& call);

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    bool m_debugMode = false;
    std::string m_apiKey;
    std::string m_apiSecret;
    Region m_region = Region::China;
    std::string m_endpoint;
    double m_uploadTimeout = kUploadTimeoutSeconds;
    double m_landmarkTimeout = kLandmarkTimeoutSeconds;
};
