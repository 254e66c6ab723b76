#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisReply.h"

class TryGlassViewController;

// The placement step of a fitting, on the main queue: from the face-analysis service's answer it
// puts on every face without glasses a glasses view with the frame picture (2.15 eye distances
// wide, centred between the eyes, tilted to the eye line) and a temple view on each side whose ear
// lies outside the frame, fills the screen's per-face lists, and tells the guessed sex and age.
class GlassesPlacement {
public:
    GlassesPlacement() = delete;

    // The landmark query for one face, synchronous: the service's JSON object, or none when the
    // query failed. Once one has failed, the placement asks no more for the faces left.
    using LandmarkQuery = std::function<std::optional<Json>(const std::string& faceId)>;

    // The most faces of one reply placed; the face-analysis service names at most this many per
    // upload, and the rest of a longer list is left out (with a log line).
    static constexpr std::size_t kMaxFacesPerPhoto = 64;

    static constexpr double kWidthPerEyeDistance = 2.15;
    static constexpr const char* kFailureTitle = "识别失败: ";
    static constexpr const char* kFailureButton = "OK!";
    static constexpr const char* kGlassesMessage = "建议您使用未佩戴眼镜的照片";
    static constexpr const char* kGlassesButton = "知道了";
    static constexpr const char* kGuessTitle = "识别信息";
    static constexpr const char* kGuessButton = "我知道啦!";
    static constexpr const char* kNoFaceToast = "识别失败了,请换张照片试试！";

    static void place(TryGlassViewController& screen, const FaceAnalysisReply& reply, const std::optional<Picture>& frame,
        const std::optional<Picture>& temple, const LandmarkQuery& landmarks);

    // "我猜您是<男|女>孩子\n我猜您的年龄是<age>岁左右\n我猜的对不对呀？" for one face of the reply.
    [[nodiscard]] static std::string guessMessage(const Json& face);
};
