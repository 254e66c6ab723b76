/*
 * Encodes the image to PNG in memory and compares the bytes with the file already on disk,
 * returning Unchanged without touching the file when they match. Otherwise the bytes go to a .part
 * file beside the target, which is then renamed over it. Every failure returns Failed with a
 * message in `error`; on success `error` is left as it was.
 */
#include "tools/picture_generator/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // An unreadable file reads as empty, so it does not match and gets rewritten.
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

PictureFile::Outcome PictureFile::writePng(const QImage& image, const std::filesystem::path& file, std::string& error)
{
    // Straight (not premultiplied) alpha is what PNG stores; a fixed resolution keeps the bytes
    // independent of the machine.
    QImage stored = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32) : image.convertToFormat(QImage::Format_RGB32);
    stored.setDotsPerMeterX(2835);
    stored.setDotsPerMeterY(2835);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // for PNG: the strongest compression
    if (!writer.write(stored)) {
        error = "cannot encode " + file.string() + ": " + writer.errorString().toStdString();
        return Outcome::Failed;
    }

    const std::string encoded(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::error_code failure;
    // The error_code overloads report through `failure` instead of throwing; a missing file is
    // simply not a regular file.
    if (std::filesystem::is_regular_file(file, failure) && readAll(file) == encoded)
        return Outcome::Unchanged;

    // A failure here is not reported on its own; it shows up when the .part file cannot be
    // written.
    std::filesystem::create_directories(file.parent_path(), failure);
    // Write beside the target and rename, so a reader never sees half a picture.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
        if (!out) {
            error = "cannot write " + temporary.string();
            return Outcome::Failed;
        }
    }
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        error = "cannot rename " + temporary.string() + ": " + failure.message();
        // The temporary is removed so a failed rename leaves no .part file; that removal's own
        // error is ignored.
        std::filesystem::remove(temporary, failure);
        return Outcome::Failed;
    }
    return Outcome::Written;
}
