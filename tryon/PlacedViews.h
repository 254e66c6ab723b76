#pragma once

#include <memory>

#include "tryon/TemplePlacement.h"

class ImageView;
class View;

// The glasses and temple views the fitting put on the photo view, found by their tags: glasses view
// k, its left temple k + 1000 and its right temple k + 10000, all direct children of the photo view.
class PlacedViews {
public:
    PlacedViews() = delete;

    // Glasses views are the photo view's children tagged below this.
    static constexpr int kTempleTagStart = TemplePlacement::kLeftTagOffset;

    [[nodiscard]] static std::shared_ptr<ImageView> withTag(const View& photo, int tag);
    [[nodiscard]] static std::shared_ptr<ImageView> temple(const View& photo, int glassesTag, TemplePlacement::Side side)
    {
        return withTag(photo, TemplePlacement::tagFor(glassesTag, side));
    }
};
