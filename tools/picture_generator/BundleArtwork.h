#pragma once

#include <QImage>

// The application bundle's own small pictures.
class BundleArtwork {
public:
    // The app icon: a pair of glasses over a stream, square, `pixels` wide.
    static QImage icon(int pixels);
    // The navigation bar's back button, 70 x 40 points at `scale`: a chevron and "返回" in the
    // accent colour; `pressed` gives the highlighted look.
    static QImage backButton(int scale, bool pressed);
    // The try-on screen's back button, "bt_back_up", 70 x 40 points at `scale`: an accent pill
    // outline holding a chevron and "返回".
    static QImage tryOnBackButton(int scale);
    // The try-on screen's share button, "bt_share_up", 34 x 40 points at `scale`: an open tray
    // with an arrow rising out of it, in the accent colour.
    static QImage shareButton(int scale);
    // The banner's close mark, 16 x 16 points at `scale`: a white cross on a grey disc.
    static QImage closeMark(int scale);
};
