/*
 * Implements a plain RGBA pixel buffer and the Picture value type, whose copies share one
 * immutable premultiplied bitmap and differ only in scale and orientation tag. Pictures come from
 * decoding PNG or JPEG bytes, reading files, cached bundle lookups or converting a PixelBuffer,
 * and each of these stores a Format_ARGB32_Premultiplied image. The tag is applied only on output:
 * stored pixels stay unturned, and orientedImage turns them when displayed pixels are copied out
 * or encoded. A full-width crop shares rows with its source bitmap.
 */
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PixelRows.h"
#include "platform/graphics/QtBridge.h"

// Negative sizes clamp to 0, giving an empty buffer; the zeroed bytes make every pixel transparent
// black.
PixelBuffer::PixelBuffer(int w, int h)
    : width(std::max(0, w))
    , height(std::max(0, h))
    , rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0)
{
}

Rgba8 PixelBuffer::at(int x, int y) const
{
    assert(x >= 0 && x < width && y >= 0 && y < height);
    // Pixels are packed with no row padding, so pixel (x, y) starts at byte (y × width + x) × 4;
    // in a 3-wide buffer, (1, 2) starts at byte 28.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void PixelBuffer::set(int x, int y, Rgba8 pixel)
{
    assert(x >= 0 && x < width && y >= 0 && y < height);
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    p[0] = pixel.r;
    p[1] = pixel.g;
    p[2] = pixel.b;
    p[3] = pixel.a;
}

void PixelBuffer::fill(const Rect& pixelRect, Rgba8 pixel)
{
    // Clipping first keeps every coordinate non-negative, so the int casts truncate downward. Each
    // loop runs from the truncated start to the rounded-up end, which fills every pixel the rect
    // touches: x from 1.5 to 3.2 fills columns 1, 2 and 3.
    const Rect r = pixelRect.intersection(Rect::make(0, 0, width, height));
    if (r.isEmpty())
        return;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(std::ceil(r.maxY())); ++y)
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(std::ceil(r.maxX())); ++x)
            set(x, y, pixel);
}

namespace {

// Only the leading signature bytes decide the format, and decode uses them both to pick the reader
// and to reject anything else.
bool isPNG(std::string_view bytes) { return bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }

bool isJPEG(std::string_view bytes) { return bytes.starts_with("\xFF\xD8\xFF"); }

// A JPEG's EXIF orientation becomes the picture's tag, as the pixels are stored unturned.
PictureOrientation orientationOf(QImageIOHandler::Transformations transformation)
{
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror: return PictureOrientation::UpMirrored;
    case QImageIOHandler::TransformationFlip: return PictureOrientation::DownMirrored;
    case QImageIOHandler::TransformationRotate180: return PictureOrientation::Down;
    case QImageIOHandler::TransformationRotate90: return PictureOrientation::Right;
    case QImageIOHandler::TransformationMirrorAndRotate90: return PictureOrientation::LeftMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90: return PictureOrientation::RightMirrored;
    case QImageIOHandler::TransformationRotate270: return PictureOrientation::Left;
    // No transformation, or any value not listed, leaves the picture shown as stored.
    default: return PictureOrientation::Up;
    }
}

bool isMirroredTag(PictureOrientation o)
{
    return o == PictureOrientation::UpMirrored || o == PictureOrientation::DownMirrored
        || o == PictureOrientation::LeftMirrored || o == PictureOrientation::RightMirrored;
}

bool isQuarterTurn(PictureOrientation o)
{
    return o == PictureOrientation::Left || o == PictureOrientation::Right || o == PictureOrientation::LeftMirrored
        || o == PictureOrientation::RightMirrored;
}

// The stored bitmap as displayed: mirrored first for the mirrored tags, then turned.
QImage orientedImage(const QImage& image, PictureOrientation o)
{
    // Mirroring here is horizontal only, and mirroring both ways gives a half turn. With Qt's
    // downward y axis a positive angle turns clockwise, so Right uses 90 and Left uses -90.
    QImage result = isMirroredTag(o) ? image.mirrored(true, false) : image;
    switch (o) {
    case PictureOrientation::Up:
    case PictureOrientation::UpMirrored:
        return result;
    case PictureOrientation::Down:
    case PictureOrientation::DownMirrored:
        return result.mirrored(true, true);
    case PictureOrientation::Left:
    case PictureOrientation::LeftMirrored:
        return result.transformed(QTransform().rotate(-90));
    case PictureOrientation::Right:
    case PictureOrientation::RightMirrored:
        return result.transformed(QTransform().rotate(90));
    }
    return result;
}

// Whether every pixel of a 32-bit picture is fully opaque (other formats: not looked at).
bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    // Other formats that have alpha count as not opaque without a scan, so encodePNG keeps their
    // alpha channel.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // ANDing every alpha in a row stays 0xff only when all of them are 0xff, so there is one
        // test per row instead of a branch per pixel.
        unsigned alphaAnd = 0xff;
        for (int x = 0, width = image.width(); x < width; ++x)
            alphaAnd &= static_cast<unsigned>(qAlpha(line[x]));
        if (alphaAnd != 0xff)
            return false;
    }
    return true;
}

std::string encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives none; an empty file gives an empty string, which decode
    // then rejects because it has no signature.
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}

Picture::Picture(std::shared_ptr<const Bitmap> bitmap, double scale, PictureOrientation orientation)
    : m_bitmap(std::move(bitmap))
    , m_scale(scale > 0 ? scale : 1)
    , m_orientation(orientation)
{
}

Picture Picture::fromBitmap(std::shared_ptr<const Bitmap> bitmap, double scale)
{
    return Picture(std::move(bitmap), scale, PictureOrientation::Up);
}

std::optional<Picture> Picture::decode(std::string_view bytes, double scale)
{
    const char* format = isPNG(bytes) ? "PNG" : isJPEG(bytes) ? "JPEG" : nullptr;
    if (!format)
        return std::nullopt;
    // fromRawData wraps the caller's bytes without copying them, which is sound only while bytes
    // outlives the buffer and reader, and both end inside this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // If the reader turned the pixels itself, the turn taken from transformation() below would be
    // applied a second time when the picture is displayed.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    const PictureOrientation orientation = orientationOf(reader.transformation());
    auto bitmap = std::make_shared<Bitmap>();
    // Converting here keeps the rule that every stored image is premultiplied ARGB32, which
    // storedRow, PixelRows and cropping rely on.
    bitmap->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return Picture(std::move(bitmap), scale, orientation);
}

std::optional<Picture> Picture::fromFile(const std::string& path)
{
    const auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    const std::string stem = std::filesystem::path(path).stem().string();
    return decode(*bytes, stem.ends_with("@2x") ? 2 : 1);
}

std::optional<Picture> Picture::named(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const std::filesystem::path images = Bundle::main().resourceDirectory() / "images";
    std::string base(name);
    if (base.ends_with(".png"))
        base.resize(base.size() - 4);
    const std::filesystem::path candidates[] = {
        images / (base + "@2x.png"),
        images / (base + ".png"),
        images / std::string(name),
    };
    // Bundle pictures never change while the program runs; the renderer asks for them every frame.
    static std::mutex mutex;
    static std::map<std::filesystem::path, Picture> cache;
    // Each candidate is looked up in the cache before the disk is touched. The lock is released
    // while decoding, so two threads that miss together may both decode, and insert_or_assign
    // keeps whichever finishes last. Only successes are cached, so a name that is not found is
    // searched for again on every call.
    for (const auto& path : candidates) {
        {
            std::lock_guard lock(mutex);
            if (auto it = cache.find(path); it != cache.end())
                return it->second;
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        if (auto picture = fromFile(path.string())) {
            std::lock_guard lock(mutex);
            cache.insert_or_assign(path, *picture);
            return picture;
        }
    }
    return std::nullopt;
}

Picture Picture::fromPixels(const PixelBuffer& pixels, double scale)
{
    assert(pixels.rgba.size() == static_cast<std::size_t>(pixels.width) * pixels.height * 4);
    // The QImage wraps the buffer in place with a stride of width × 4, matching PixelBuffer's
    // unpadded, non-premultiplied RGBA rows.
    QImage image(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, QImage::Format_RGBA8888);
    auto bitmap = std::make_shared<Bitmap>();
    // convertToFormat copies, so the picture does not point into the caller's buffer.
    bitmap->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return Picture(std::move(bitmap), scale, PictureOrientation::Up);
}

int Picture::pixelWidth() const { return m_bitmap->image.width(); }

int Picture::pixelHeight() const { return m_bitmap->image.height(); }

Size Picture::size() const
{
    const double w = pixelWidth() / m_scale;
    const double h = pixelHeight() / m_scale;
    // A quarter turn swaps the sides: a 200 × 100 pixel bitmap at scale 2 tagged Right is 50 × 100
    // points.
    return isQuarterTurn(m_orientation) ? Size{h, w} : Size{w, h};
}

Picture Picture::withOrientation(PictureOrientation orientation) const { return Picture(m_bitmap, m_scale, orientation); }

Picture Picture::withScale(double scale) const { return Picture(m_bitmap, scale, m_orientation); }

Picture Picture::mirrored() const
{
    // Flipping what is displayed left to right: a turned picture takes the opposite turn's tag.
    switch (m_orientation) {
    case PictureOrientation::Up: return withOrientation(PictureOrientation::UpMirrored);
    case PictureOrientation::Down: return withOrientation(PictureOrientation::DownMirrored);
    // Turning left and then flipping gives the same result as flipping and then turning right,
    // which is what RightMirrored means.
    case PictureOrientation::Left: return withOrientation(PictureOrientation::RightMirrored);
    case PictureOrientation::Right: return withOrientation(PictureOrientation::LeftMirrored);
    case PictureOrientation::UpMirrored: return withOrientation(PictureOrientation::Up);
    case PictureOrientation::DownMirrored: return withOrientation(PictureOrientation::Down);
    case PictureOrientation::LeftMirrored: return withOrientation(PictureOrientation::Right);
    case PictureOrientation::RightMirrored: return withOrientation(PictureOrientation::Left);
    }
    return *this;
}

std::optional<Picture> Picture::cropped(const Rect& pixelRect) const
{
    const Rect r = pixelRect.standardized();
    // Fractional edges round outward to whole pixels: x 1.5 with width 3 and y 2.2 with height 1
    // become x 1 to 5 and y 2 to 4, a 4 × 2 part, which is then clipped to the bitmap.
    const Rect outward = Rect::make(std::floor(r.minX()), std::floor(r.minY()),
        std::ceil(r.maxX()) - std::floor(r.minX()), std::ceil(r.maxY()) - std::floor(r.minY()));
    const Rect inside = outward.intersection(Rect::make(0, 0, pixelWidth(), pixelHeight()));
    if (inside.isEmpty())
        return std::nullopt;
    auto bitmap = std::make_shared<Bitmap>();
    const QImage& image = m_bitmap->image;
    if (inside.minX() == 0 && inside.width() == image.width()) {
        // Whole rows lie one after another in memory: the part reads them in place, keeping the
        // bitmap they belong to alive, instead of copying them.
        const int top = static_cast<int>(inside.minY());
        // The heap QImage is an implicitly shared copy that keeps the source pixels alive, and the
        // part keeps the source's bytesPerLine, so its rows are read with the same stride.
        auto owner = std::make_unique<QImage>(image);
        const uchar* rows = owner->constScanLine(top);
        const int width = owner->width();
        const qsizetype bytesPerLine = owner->bytesPerLine();
        const QImage::Format format = owner->format();
        // Qt hands the owner back when the last copy of the part goes.
        bitmap->image = QImage(rows, width, static_cast<int>(inside.height()), bytesPerLine, format,
            [](void* held) { std::unique_ptr<QImage>(static_cast<QImage*>(held)).reset(); }, owner.release());
    } else {
        // A part narrower than the bitmap, or one that starts right of its left edge, is copied
        // into a buffer of its own.
        bitmap->image = image.copy(static_cast<int>(inside.minX()), static_cast<int>(inside.minY()),
            static_cast<int>(inside.width()), static_cast<int>(inside.height()));
    }
    return Picture(std::move(bitmap), m_scale, m_orientation);
}

PixelBuffer Picture::pixels() const
{
    const Size points = size();
    // The size is recomputed from points and rounded, giving the displayed pixel size: a 300 × 200
    // bitmap tagged Left at scale 2 is 150 × 100 points before the swap, which yields a 200 × 300
    // buffer.
    PixelBuffer result(static_cast<int>(std::lround(points.width * m_scale)), static_cast<int>(std::lround(points.height * m_scale)));
    copyPixels(PixelLayout::RGBA, result.rgba.data());
    return result;
}

void Picture::copyPixels(PixelLayout layout, std::uint8_t* destination) const
{
    // Source rows are read through constScanLine, so any stride the image uses is respected, while
    // destination rows are packed with no gap.
    const QImage image = orientedImage(m_bitmap->image, m_orientation);
    const int width = image.width();
    const int height = image.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        PixelRows::copyRow(layout, reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), width,
            destination + rowBytes * static_cast<std::size_t>(y));
    }
}

const std::uint32_t* Picture::storedRow(int y) const
{
    return reinterpret_cast<const std::uint32_t*>(m_bitmap->image.constScanLine(y));
}

std::string Picture::encodePNG() const
{
    // zlib's fastest levels: several times quicker than its default on a photograph, for files a
    // tenth or so larger. An opaque picture goes without its alpha channel, a quarter less to pack.
    constexpr int kFastCompression = 80;
    QImage image = orientedImage(m_bitmap->image, m_orientation);
    if (isOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    return encode(image, "PNG", kFastCompression);
}

std::string Picture::encodeJPEG(int quality) const
{
    // The quality is clamped before encoding, so 150 encodes as 100 and -5 as 0.
    const QImage image = orientedImage(m_bitmap->image, m_orientation);
    // JPEG has no alpha: transparent parts come out black, as they do when drawn onto nothing.
    return encode(image.convertToFormat(QImage::Format_RGB32), "JPEG", std::clamp(quality, 0, 100));
}

AffineTransform Picture::orientationTransform() const
{
    // Each case uses the stored pixel sizes as offsets, so displayed coordinates stay
    // non-negative. For Down, which has no cross terms, stored (0, 0) lands at (w, h) and (w, h)
    // lands at (0, 0).
    const double w = pixelWidth();
    const double h = pixelHeight();
    switch (m_orientation) {
    case PictureOrientation::Up: return {};
    case PictureOrientation::Down: return {-1, 0, 0, -1, w, h};
    case PictureOrientation::Left: return {0, -1, 1, 0, 0, w};
    case PictureOrientation::Right: return {0, 1, -1, 0, h, 0};
    case PictureOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case PictureOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    case PictureOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
    case PictureOrientation::RightMirrored: return {0, -1, -1, 0, h, w};
    }
    return {};
}
