/*
 * Turns and mirrors pictures by re-tagging their orientation: each operation is a table mapping
 * each of the eight source orientations to a result, and retag applies it and sets the scale to 1.
 * Only rotateImageToOrientationUp draws new pixels.
 */
#include "tryon/Rotate_Flip.h"

#include <array>
#include <cmath>

#include "platform/graphics/ImageContext.h"

namespace {

using O = PictureOrientation;

// Rows: the source tag, in the order Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored,
// RightMirrored.
using Table = std::array<O, 8>;
// For example, a counter-clockwise turn changes Up to Left and UpMirrored to RightMirrored.
constexpr Table kCounterClockwise {O::Left, O::Right, O::Down, O::Up, O::RightMirrored, O::LeftMirrored, O::UpMirrored, O::DownMirrored};
constexpr Table kClockwise {O::Right, O::Left, O::Up, O::Down, O::LeftMirrored, O::RightMirrored, O::DownMirrored, O::UpMirrored};
constexpr Table kHalfTurn {O::Down, O::Up, O::Right, O::Left, O::DownMirrored, O::UpMirrored, O::RightMirrored, O::LeftMirrored};
constexpr Table kHorizontal {O::UpMirrored, O::DownMirrored, O::RightMirrored, O::LeftMirrored, O::Up, O::Down, O::Right, O::Left};
constexpr Table kVertical {O::DownMirrored, O::UpMirrored, O::LeftMirrored, O::RightMirrored, O::Down, O::Up, O::Left, O::Right};

std::optional<Picture> retag(const Picture& picture, const Table& table)
{
    // The orientation's enum value is used as the row, so the enumerators must come in the table's
    // row order; any value outside 0 to 7 gives none.
    const auto index = static_cast<int>(picture.orientation());
    if (index < 0 || index >= static_cast<int>(table.size()))
        return std::nullopt;
    return picture.withOrientation(table[static_cast<std::size_t>(index)]).withScale(1);
}

}

std::optional<Picture> Rotate_Flip::rotate90CounterClockwise(const Picture& picture) { return retag(picture, kCounterClockwise); }

std::optional<Picture> Rotate_Flip::rotate90Clockwise(const Picture& picture) { return retag(picture, kClockwise); }

std::optional<Picture> Rotate_Flip::rotate180(const Picture& picture) { return retag(picture, kHalfTurn); }

std::optional<Picture> Rotate_Flip::flipHorizontal(const Picture& picture) { return retag(picture, kHorizontal); }

std::optional<Picture> Rotate_Flip::flipVertical(const Picture& picture) { return retag(picture, kVertical); }

// Mirroring both ways is a half-turn: Up mirrored horizontally is UpMirrored, and that mirrored
// vertically is Down, which matches the half-turn row for Up.
std::optional<Picture> Rotate_Flip::flipAll(const Picture& picture) { return rotate180(picture); }

std::optional<Picture> Rotate_Flip::rotateImageToOrientationUp(const Picture& picture)
{
    // The new bitmap takes the picture's pixel size: for example, 320 x 480 points at scale 2 give
    // a 640 x 960 context at scale 1.
    const double width = picture.size().width * picture.scale();
    const double height = picture.size().height * picture.scale();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    ImageContext context(Size{width, height}, false, 1);
    // Clearing first leaves any part that the drawing does not cover transparent.
    context.canvas().clearRect(Rect::make(0, 0, width, height));
    context.canvas().drawPicture(picture, Rect::make(0, 0, width, height));
    return context.picture();
}
