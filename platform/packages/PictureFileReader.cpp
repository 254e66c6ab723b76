#include "platform/packages/PictureFileReader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/foundation/BoundedFileRead.h"
#include "platform/foundation/Log.h"
#include "platform/packages/QtPictureConversion.h"

namespace fs = std::filesystem;

namespace {

void refuse(const fs::path& path, const std::string& why)
{
    Log::write("PictureFileReader: skipped " + path.string() + ": " + why);
}

bool withinFileBound(const fs::path& path, std::uintmax_t bytes)
{
    if (bytes <= PictureFileReader::kMaxFileBytes)
        return true;
    refuse(path, "larger than " + std::to_string(PictureFileReader::kMaxFileBytes >> 20) + " MiB");
    return false;
}

// The file's bytes, or none when it is missing or over the bound.
std::optional<std::string> readBounded(const fs::path& path)
{
    BoundedFileRead file = BoundedFileRead::of(path, PictureFileReader::kMaxFileBytes);
    switch (file.status) {
    case BoundedFileRead::Status::Read:
        return std::move(file.bytes);
    case BoundedFileRead::Status::TooLarge:
        withinFileBound(path, file.size);
        return std::nullopt;
    case BoundedFileRead::Status::Unreadable:
        break;
    }
    refuse(path, "cannot be read");
    return std::nullopt;
}

// Checks a reader's format and size against the bounds.
bool withinBounds(QImageReader& reader, const fs::path& path)
{
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") {
        refuse(path, "not a PNG or JPEG picture");
        return false;
    }
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) {
        refuse(path, "no picture size in its header");
        return false;
    }
    if (static_cast<std::int64_t>(size.width()) * size.height() > PictureFileReader::kMaxPixelCount) {
        refuse(path, "picture of " + std::to_string(size.width()) + " x " + std::to_string(size.height())
                + " pixels is over the limit");
        return false;
    }
    return true;
}

// Reads the file within the bound, checks its header against the bounds and hands a reader on
// its bytes, with the bytes, to `use`.
template <typename Use>
std::optional<Picture> readChecked(const fs::path& path, Use use)
{
    const auto bytes = readBounded(path);
    if (!bytes)
        return std::nullopt;
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!withinBounds(reader, path))
        return std::nullopt;
    return use(reader, *bytes);
}

// Decodes straight at a size whose shorter side is `pixelSize`, never enlarged, turned upright.
std::optional<Picture> scaledDown(QImageReader& reader, const fs::path& path, int pixelSize)
{
    reader.setAutoTransform(true);
    // The scaled size is of the picture as stored; a quarter turn afterwards keeps its proportions.
    const QSize stored = reader.size();
    const double factor = std::min(1.0, std::max(1, pixelSize) / static_cast<double>(std::min(stored.width(), stored.height())));
    reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(stored.width() * factor))),
        std::max(1, static_cast<int>(std::lround(stored.height() * factor)))));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        refuse(path, "cannot be decoded");
        return std::nullopt;
    }
    return QtPictureConversion::pictureFromImage(image);
}

} // namespace

std::optional<PictureFileInfo> PictureFileReader::probe(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(path, error);
    if (error) {
        refuse(path, "cannot be read");
        return std::nullopt;
    }
    if (!withinFileBound(path, bytes))
        return std::nullopt;
    // Only the header is read here. The file is opened by its name as the system has it and handed
    // to Qt open: a name in bytes that are no UTF-8 would not survive a trip through a QString.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        refuse(path, "cannot be read");
        return std::nullopt;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!withinBounds(reader, path))
        return std::nullopt;
    return PictureFileInfo {bytes, reader.size().width(), reader.size().height()};
}

std::optional<Picture> PictureFileReader::readUpright(const fs::path& path)
{
    return readChecked(path, [&](QImageReader&, const std::string& bytes) -> std::optional<Picture> {
        auto picture = Picture::decode(bytes);
        if (!picture) {
            refuse(path, "cannot be decoded");
            return std::nullopt;
        }
        if (picture->orientation() == PictureOrientation::Up)
            return picture;
        return Picture::fromPixels(picture->pixels());
    });
}

std::optional<Picture> PictureFileReader::readThumbnail(const fs::path& path, int pixelSize)
{
    return readChecked(path, [&](QImageReader& reader, const std::string&) { return scaledDown(reader, path, pixelSize); });
}
