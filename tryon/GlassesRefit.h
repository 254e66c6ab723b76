#pragma once

#include <optional>

#include "platform/graphics/Picture.h"

class ImageView;
class TryGlassViewController;

// The re-fit, on the main queue: another frame on a photo whose faces are already placed. It puts
// the new frame picture into the glasses views the placement made, sizes them from the recorded
// widths and the new picture's proportions, finds the new rim corners and re-attaches the existing
// temples to the recorded ear points. No request, no new or removed view.
//
// With no frame selected (moveTag 152) every glasses view changes, each keeping the top-left
// corner of its unrotated frame, and only when both pictures are there. With a selected frame only
// that one changes, keeping its centre; its temples change only when the temple picture is there.
class GlassesRefit {
public:
    GlassesRefit() = delete;

    // Ends by removing the progress overlay, on every road.
    static void refit(TryGlassViewController& screen, const std::optional<Picture>& frame,
        const std::optional<Picture>& temple);

private:
    enum class Mode { Every, Selected };
    static void refitOne(TryGlassViewController& screen, ImageView& glass, Mode mode, const Picture& frame,
        const std::optional<Picture>& temple);
};
