#pragma once

#include <QImage>

// The pictures of the landing screens: the guide's four pages (the last one is also the splash's
// background), the splash's spinner, the guide's final button and the home screen's artwork.
class StartArtwork {
public:
    // Guide page `page` (1 to 4), 768 x 1004 points at `scale`: a headline and an illustration on
    // light paper over a deep stream band at the bottom, where the white page dots show.
    static QImage guidePage(int page, int scale);
    // "circle.png", 35 x 35 points: a ring whose accent arc fades towards its tail, so a turn shows.
    static QImage spinnerCircle(int scale);
    // "btn_login.png", 210 x 100 points: an accent pill reading "开始体验" with an arrow.
    static QImage finalButton(int scale);
    // The home screen's full-screen background, 768 x 1024 points.
    static QImage homeBackground(int scale);
    // The home screen's try-on button, 440 x 128 points: glasses and "开始试戴"; `pressed` darker.
    static QImage tryOnButton(int scale, bool pressed);
};
