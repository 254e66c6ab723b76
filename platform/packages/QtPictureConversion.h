#pragma once

// Internal to platform_packages: turns Qt's images (decoded files, camera frames) into pictures.
// Only .cpp files of this folder include it, as Qt is a private dependency of the library.

#include <QImage>

#include "platform/graphics/Picture.h"

namespace QtPictureConversion {

// A copy of `image`'s pixels, at scale 1, tagged Up.
Picture pictureFromImage(const QImage& image);

}
