#pragma once

#include <QImage>

// The about panel's pictures: one badge per information tile, 96 x 96 points, a white line
// drawing on a rounded square in the shop's blue.
class SetupArtwork {
public:
    static constexpr int kBadgePoints = 96;

    // "about_story": an islet by a stream under a rising sun (where the shop's name comes from).
    static QImage storyBadge(int scale);
    // "about_pursuit": a mountain path climbing to a flag.
    static QImage pursuitBadge(int scale);
    // "about_quality": a lens under a magnifier with a tick.
    static QImage qualityBadge(int scale);
    // "about_contact": a telephone handset beside a letter.
    static QImage contactBadge(int scale);
};
