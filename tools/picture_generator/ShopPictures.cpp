/*
 * Reads shop.json from a shop data folder and writes PNG pictures under its public folder.
 * generate first gathers frame entries from the categories' frames in file order, skipping
 * repeats. It then merges the small_glass records, which either give an existing frame its front
 * path or add a new entry. Each entry gets a FrameStyle chosen from its picture's family and its
 * ordinal within that family, so the file's order decides each look. The thumbnail, front and
 * temple all pass through one writer, which refuses any path that is not plain and tallies the
 * outcomes in the Summary.
 */
#include "tools/picture_generator/ShopPictures.h"

#include <QString>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/picture_generator/FramePainter.h"
#include "tools/picture_generator/FrameStyle.h"
#include "tools/picture_generator/OpaqueEdges.h"
#include "tools/picture_generator/PictureFile.h"
#include "tools/shop_server/ShopData.h"

using nlohmann::json;

namespace {

// A path inside the public folder that names a PNG: relative, no "." or ".." segments.
bool isPlainPngPath(const std::string& path)
{
    // An empty path, an absolute path or one containing a backslash is refused before splitting.
    // For example, "a/b.png" passes while "/a.png" does not.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    // The path needs at least five characters, so a bare ".png" with no name is refused.
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0)
        return false;
    std::istringstream segments(path);
    std::string segment;
    // Splitting on '/' catches empty segments from doubled slashes, as in "a//b.png", and any "."
    // or ".." segment.
    while (std::getline(segments, segment, '/')) {
        if (segment.empty() || segment == "." || segment == "..")
            return false;
    }
    return true;
}

std::string textOf(const json& object, const char* key)
{
    // Returns empty for a non-object, a missing key or a non-string value, so callers treat an
    // empty result as absent.
    if (!object.is_object() || !object.contains(key) || !object.at(key).is_string())
        return {};
    return object.at(key).get<std::string>();
}

// One picture to draw: its grid picture path, the caption taken from "bn", and its front path.
struct FrameEntry {
    std::string picture;
    std::string caption;
    std::string front; // empty when the lookup has no record for it
};

} // namespace

ShopPictures::ShopPictures(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

// Inserts "+" before the last four characters, so "frames/a.png" becomes "frames/a+.png" and still
// ends in ".png" for the path check. A path shorter than four characters comes back unchanged.
std::string ShopPictures::templePath(const std::string& framePath)
{
    if (framePath.size() < 4)
        return framePath;
    std::string path = framePath;
    path.insert(path.size() - 4, "+");
    return path;
}

ShopPictures::Summary ShopPictures::generate() const
{
    Summary summary;
    const auto file = m_folder / "shop.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        summary.errors.push_back("cannot read " + file.string());
        return summary;
    }
    // Parsing without exceptions turns malformed JSON into a discarded value, which is reported
    // below as an error instead of being thrown.
    const json document = json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        summary.errors.push_back(file.string() + " is not a JSON object");
        return summary;
    }

    // Frames in the file's order: the order decides each frame's look.
    std::vector<FrameEntry> frames;
    // Holds each category picture once, so a repeated picture keeps its first caption and
    // position. generate later uses this set to tell category entries from entries added only by
    // small_glass.
    std::set<std::string> seen;
    if (document.contains("categories") && document["categories"].is_array()) {
        for (const json& category : document["categories"]) {
            if (!category.is_object() || !category.contains("frames") || !category["frames"].is_array())
                continue;
            for (const json& frame : category["frames"]) {
                const std::string picture = textOf(frame, "picture");
                if (!picture.empty() && seen.insert(picture).second)
                    frames.push_back({ picture, textOf(frame, "bn"), {} });
            }
        }
    }
    // Each small_glass key is a picture path. A matching entry gets its front path, and an unknown
    // key is appended with no caption. A record without "url_small_glass" leaves the front empty,
    // which skips the front and temple below.
    if (document.contains("small_glass") && document["small_glass"].is_object()) {
        for (const auto& [picture, record] : document["small_glass"].items()) {
            const std::string front = textOf(record, "url_small_glass");
            bool found = false;
            for (FrameEntry& entry : frames) {
                if (entry.picture == picture) {
                    entry.front = front;
                    found = true;
                }
            }
            if (!found)
                frames.push_back({ picture, {}, front });
        }
    }

    // Every write passes the path check first. PictureFile's outcome then counts the file as
    // written or unchanged, or records its error message.
    auto write = [&](const QImage& image, const std::string& path) {
        if (!isPlainPngPath(path)) {
            summary.errors.push_back("not a plain relative .png path, skipped: " + path);
            return;
        }
        std::string error;
        switch (PictureFile::writePng(image, m_folder / ShopData::kPublicFolder / path, error)) {
        case PictureFile::Outcome::Written:
            ++summary.written;
            break;
        case PictureFile::Outcome::Unchanged:
            ++summary.unchanged;
            break;
        case PictureFile::Outcome::Failed:
            summary.errors.push_back(error);
            break;
        }
    };

    // Ordinals are counted per family in entry order. Pictures of families A, B, A get ordinals 0,
    // 0 and 1, so reordering the file changes the looks.
    std::map<std::string, int> ordinals;
    for (const FrameEntry& entry : frames) {
        const int ordinal = ordinals[FrameStyle::familyOf(entry.picture)]++;
        const FramePainter painter(FrameStyle::forPicture(entry.picture, ordinal));
        // Only entries that came from categories get a thumbnail; entries added from small_glass
        // alone have no grid picture.
        if (seen.count(entry.picture) != 0)
            write(painter.thumbnail(QString::fromStdString(entry.caption)), entry.picture);
        if (entry.front.empty())
            continue;

        const QImage front = painter.front();
        // The front's outermost opaque corners are compared with the lugs' outer ends at the
        // painter's lug top and bottom, and all four must match exactly.
        const OpaqueEdges edges = OpaqueEdges::of(front);
        // The fitting hangs the temples from these corners: they must be the lugs' outer ends.
        const bool attached = edges.upperLeft == QPoint(FramePainter::kLugOuterLeft, painter.lugTop())
            && edges.upperRight == QPoint(FramePainter::kLugOuterRight, painter.lugTop())
            && edges.lowerLeft == QPoint(FramePainter::kLugOuterLeft, painter.lugBottom())
            && edges.lowerRight == QPoint(FramePainter::kLugOuterRight, painter.lugBottom());
        std::ostringstream line;
        line << entry.front << ": upper (" << edges.upperLeft.x() << ", " << edges.upperLeft.y() << ") ("
             << edges.upperRight.x() << ", " << edges.upperRight.y() << "), lower (" << edges.lowerLeft.x() << ", "
             << edges.lowerLeft.y() << ") (" << edges.lowerRight.x() << ", " << edges.lowerRight.y() << ") of "
             << front.width() << " x " << front.height();
        // The attachment line is logged for every front. A mismatch adds an error but the front
        // and temple are still written.
        summary.attachments.push_back(line.str());
        if (!attached)
            summary.errors.push_back("temples would not meet the lugs in " + line.str());

        write(front, entry.front);
        write(painter.temple(), templePath(entry.front));
    }
    return summary;
}
