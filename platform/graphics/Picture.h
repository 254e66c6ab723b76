#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

// How the stored bitmap is turned for display. Left shows the bitmap turned a quarter
// counter-clockwise, Right a quarter clockwise; the mirrored tags first flip the bitmap
// left to right.
enum class PictureOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored,
};

struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Rgba8&) const = default;
};

// Rows of width x 4 bytes, R G B A each, not premultiplied; row 0 is the top.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    PixelBuffer() = default;
    // A transparent buffer of the given size.
    PixelBuffer(int width, int height);

    [[nodiscard]] Rgba8 at(int x, int y) const;
    void set(int x, int y, Rgba8 pixel);
    void fill(const Rect& pixelRect, Rgba8 pixel);
};

// Byte orders for copyPixels, named in memory order.
enum class PixelLayout {
    RGBA, // not premultiplied, as PixelBuffer
    ARGBPremultiplied, // alpha first, colour premultiplied by alpha
    // 0xAARRGGBB words in the machine's byte order, colour premultiplied: the stored format, which
    // windows show without converting.
    NativeARGBPremultiplied,
};

// An immutable bitmap with a scale and an orientation tag. Copies share the bitmap.
class Picture {
public:
    // PNG or JPEG bytes; anything else gives none.
    static std::optional<Picture> decode(std::string_view bytes, double scale = 1);
    // A picture of the bundle's resources/images: "<name>@2x.png" (scale 2), "<name>.png" or the
    // exact file name; `name` may already end in ".png".
    static std::optional<Picture> named(std::string_view name);
    // Reads a PNG or JPEG file; "@2x" before the extension gives scale 2.
    static std::optional<Picture> fromFile(const std::string& path);
    static Picture fromPixels(const PixelBuffer& pixels, double scale = 1);

    // Points: the pixel size over the scale, turned by the orientation tag.
    [[nodiscard]] Size size() const;
    [[nodiscard]] double scale() const { return m_scale; }
    [[nodiscard]] PictureOrientation orientation() const { return m_orientation; }
    // Of the stored bitmap, before the orientation tag.
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;

    // The same bitmap under another tag or scale.
    [[nodiscard]] Picture withOrientation(PictureOrientation orientation) const;
    [[nodiscard]] Picture withScale(double scale) const;
    // The same bitmap, shown flipped left to right.
    [[nodiscard]] Picture mirrored() const;
    // The part of the stored bitmap inside `pixelRect` (pixels, before the tag), same scale and tag;
    // none when nothing of it lies inside the bitmap.
    [[nodiscard]] std::optional<Picture> cropped(const Rect& pixelRect) const;

    // As displayed: the orientation tag applied.
    [[nodiscard]] PixelBuffer pixels() const;
    // The displayed pixels into `destination`: rows of width x 4 bytes with no padding, where width
    // and height are those of size() x scale(); the caller provides that many bytes.
    void copyPixels(PixelLayout layout, std::uint8_t* destination) const;
    // Row `y` of the stored bitmap, before the orientation tag,
    // read in place: pixelWidth() words 0xAARRGGBB in the machine's byte order, colour premultiplied
    // by alpha. For readers that must go over every pixel at memory speed; valid while this picture
    // (or another sharing its bitmap) lives. `y` must lie in 0 to pixelHeight() - 1.
    [[nodiscard]] const std::uint32_t* storedRow(int y) const;
    // Upright and tagged up encodings.
    [[nodiscard]] std::string encodePNG() const;
    [[nodiscard]] std::string encodeJPEG(int quality = 90) const;

    // Maps the stored bitmap's pixel coordinates onto the displayed picture's pixel coordinates.
    [[nodiscard]] AffineTransform orientationTransform() const;

    // True when both share one bitmap.
    [[nodiscard]] bool sharesBitmapWith(const Picture& other) const { return m_bitmap == other.m_bitmap; }

    // The stored bitmap, opaque outside this library.
    struct Bitmap;
    static Picture fromBitmap(std::shared_ptr<const Bitmap> bitmap, double scale);
    [[nodiscard]] const Bitmap& bitmap() const { return *m_bitmap; }

private:
    Picture(std::shared_ptr<const Bitmap> bitmap, double scale, PictureOrientation orientation);

    std::shared_ptr<const Bitmap> m_bitmap;
    double m_scale = 1;
    PictureOrientation m_orientation = PictureOrientation::Up;
};
