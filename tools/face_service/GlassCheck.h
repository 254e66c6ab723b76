#pragma once

#include "tools/face_service/FaceAnalyser.h"
#include "tools/face_service/FaceProportions.h"

struct GrayPicture;

// Whether a face wears glasses, judged from the region between and around its eyes, levelled and
// scaled to a fixed eye distance: a rim's bridge is a dark bar across the smooth nose bridge, a rim's
// lower edge a dark line across the smooth skin under each eye, and dark lenses leave the eyes far
// darker than the cheeks.
class GlassCheck {
public:
    struct Evidence {
        // How deep the darkest row dips below the region's typical brightness, 0 to 1.
        double bridgeDip = 0;
        double lowerRimDip = 0;
        // The eyes' brightness over the cheeks'.
        double eyeToCheek = 1;
    };
    struct Verdict {
        GlassKind glass = GlassKind::None;
        // 0 to 100.
        double confidence = 0;
        Evidence evidence;
    };

    // Eyes in pixels of `picture`; eyes closer than two pixels give "None" with no confidence.
    [[nodiscard]] static Verdict judge(const GrayPicture& picture, const FaceProportions::Eyes& eyes);
};
