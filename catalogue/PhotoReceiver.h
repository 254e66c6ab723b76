#pragma once

#include "platform/graphics/Picture.h"

// A screen that takes a picture handed back to it as the customer's new photograph. The photo
// wall hands its tapped photograph to the controller at index 1 of its navigation stack through
// this interface.
class PhotoReceiver {
public:
    virtual ~PhotoReceiver() = default;
    virtual void writePhoto(const Picture& picture) = 0;
};
