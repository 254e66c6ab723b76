/*
 * Runs one fitting's face detection. The photo area is captured on the main thread. A global queue
 * then fetches the frame and temple pictures, detects faces offline on a tenth-size copy and
 * uploads the result. The main queue finally hands the reply and pictures to the screen for
 * placement. Each failure before the upload becomes a reply carrying only an error message, so the
 * placement always gets one reply to show.
 */
#include "tryon/FaceRecognition.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/FaceDetector.h"
#include "platform/ui/Screen.h"
#include "services/UserEntity.h"
#include "services/Util.h"
#include "tryon/FramePictureSource.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/TryGlassViewController.h"

namespace {

// The platform's text form of a rectangle: "{{x, y}, {width, height}}".
std::string rectText(const Rect& rect)
{
    return "{" + PointText::format(rect.origin) + ", " + PointText::format({ rect.size.width, rect.size.height }) + "}";
}

FaceAnalysisReply failure(std::string message)
{
    // Logs the reason and puts it in the reply's error message, the text the placement shows in
    // its failure alert.
    Log::write("face recognition: " + message);
    FaceAnalysisReply reply;
    reply.errorMessage = std::move(message);
    return reply;
}

} // namespace

std::optional<Picture> FaceRecognition::photoArea(View& screenView)
{
    return PhotoAreaSnapshot::take(screenView, Screen::mainScreen().scale());
}

FaceAnalysisReply FaceRecognition::detectAndUpload(const std::optional<Picture>& crop, const std::string& apiKey)
{
    if (!crop)
        return failure("no picture of the photo area");
    const auto detector = FaceDetector::open({ FaceTracking::On, 20, FaceDetectionAccuracy::Normal }, apiKey);
    if (!detector)
        return failure("the face detector cannot be opened");
    // Each side is divided by ten: a 672 × 768 crop is detected at 67.2 × 76.8.
    const Size small { static_cast<float>(crop->size().width) / 10.0F, static_cast<float>(crop->size().height) / 10.0F };
    const FaceDetectionResult result = detector->detect(TryGlassViewController::scaleToSize(*crop, small));

    // Debug lines only; they do not change the reply.
    Log::write("count = " + std::to_string(result.faces.size()));
    for (const auto& face : result.faces)
        Log::write("    rect = " + rectText(face.bounds) + ", trackingId = " + std::to_string(face.trackingId));

    FaceAnalysisClient& client = FaceAnalysisClient::shared();
    client.setDebugMode(true);
    return client.uploadDetection(result, kAttributeMask, "");
}

GlassesPlacement::LandmarkQuery FaceRecognition::serviceLandmarks()
{
    return [](const std::string& faceId) -> std::optional<Json> {
        FaceAnalysisReply reply = FaceAnalysisClient::shared().landmark(faceId, FaceAnalysisClient::kLandmarkDefault);
        if (!reply.success)
            return std::nullopt;
        return std::move(reply.content);
    };
}

void FaceRecognition::start(const std::shared_ptr<TryGlassViewController>& screen)
{
    const auto view = screen->view();
    // Without a view no crop is taken, and the worker then answers the failure reply "no picture
    // of the photo area".
    auto crop = view ? photoArea(*view) : std::nullopt;
    const auto user = Util::getCurrentUserInfo();
    // Without a current user the detector is opened with an empty key.
    std::string apiKey = user ? user->faceAPIKey() : std::string();
    // The worker gets copies of what it needs and touches nothing of the screen, which is the main
    // thread's; the screen lives for the whole run, and holding it keeps the step's caller alive
    // regardless.
    Dispatch::toGlobal([screen, crop = std::move(crop), apiKey = std::move(apiKey), source = FramePictureSource::standard(),
                           name = screen->imgName()] {
        // The pictures are fetched before the detection, both waiting on the network on this
        // worker thread.
        auto pictures = source.fittingPictures(name);
        auto reply = detectAndUpload(crop, apiKey);
        Dispatch::toMain([screen, reply = std::move(reply), pictures = std::move(pictures)] {
            screen->setEntity(pictures.frame.entity);
            screen->placeGlasses(reply, pictures.frame.picture, pictures.temple, serviceLandmarks());
        });
    });
}
