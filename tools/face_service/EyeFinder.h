#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "tools/face_service/FaceProportions.h"

struct GrayPicture;

// Finds a face's two eyes with OpenCV's eye cascades on the upper face scaled up. Not safe for use
// from several threads at once (the cascades keep scan state): each caller keeps its own.
class EyeFinder {
public:
    // None, with a log line, when the eye cascades cannot be loaded from `cascadeFolder`.
    [[nodiscard]] static std::unique_ptr<EyeFinder> load(const std::filesystem::path& cascadeFolder);
    ~EyeFinder();
    EyeFinder(const EyeFinder&) = delete;
    EyeFinder& operator=(const EyeFinder&) = delete;

    // The eyes of the face inside `face` (pixels of `picture`), in pixels of `picture`; none when the
    // cascades find no plausible pair.
    [[nodiscard]] std::optional<FaceProportions::Eyes> find(const GrayPicture& picture, const Rect& face);

private:
    struct Cascades;
    explicit EyeFinder(std::unique_ptr<Cascades> cascades);

    std::unique_ptr<Cascades> m_cascades;
};
