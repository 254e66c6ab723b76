#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"

class View;

// How a glasses grid hands a tapped frame to the screen that shows it. The values are the
// server's entries as they came (texts or numbers); the grid never converts them.
class PeiDaiDelegate {
public:
    virtual ~PeiDaiDelegate() = default;

    // The frame's product banner: price, model number, goods identifier and the link pair
    // "<marketplace link>,<shop link>". Sent before startPeiDai().
    virtual void showDetail(const Json& price, const Json& xing, const Json& goodId, const std::string& url) = 0;
    // Fits the frame whose picture path (also its picture name) is `pictureName` onto the photo.
    virtual void startPeiDai(const Json& pictureName) = 0;
    // The screen's view, where the grid shows its toasts; null shows none.
    virtual std::shared_ptr<View> delegateView() = 0;
};
