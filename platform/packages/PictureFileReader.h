#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/graphics/Picture.h"

// What a picture file's header says, read without decoding it.
struct PictureFileInfo {
    std::uintmax_t byteCount = 0;
    // As stored, before any EXIF orientation.
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// Reads picture files from outside (the photo library) within bounds: a file over kMaxFileBytes,
// a picture over kMaxPixelCount, or anything that is not a PNG or a JPEG is refused with a log
// line. Safe from any thread; the calls read the disk and decode, so they belong off the main
// thread.
class PictureFileReader {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 40ull << 20;
    // About 30 megapixels: a decoded picture stays well under 128 MiB.
    static constexpr std::int64_t kMaxPixelCount = 30'000'000;

    // The header of a PNG or JPEG within the bounds; none otherwise (logged).
    [[nodiscard]] static std::optional<PictureFileInfo> probe(const std::filesystem::path& path);
    // The whole picture at scale 1, upright: an EXIF orientation is turned into the pixels, so the
    // picture is tagged Up.
    [[nodiscard]] static std::optional<Picture> readUpright(const std::filesystem::path& path);
    // Upright too, scaled down so that its shorter side is `pixelSize` (never enlarged); a JPEG is
    // decoded straight at the smaller size.
    [[nodiscard]] static std::optional<Picture> readThumbnail(const std::filesystem::path& path, int pixelSize);
};
