/*
 * Lists the pictures directly inside the library folder. scan walks the folder once, keeping
 * regular files and logging why every other entry is left out. It then sorts the names and asks
 * PictureFileReader::probe about each until kMaxItems pictures are kept. versionKey joins path,
 * size and modification time into one string.
 */
#include "platform/packages/PhotoLibrary.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/packages/PictureFileReader.h"

namespace fs = std::filesystem;

namespace {

void leaveOut(const fs::path& path, const std::string& why)
{
    Log::write("PhotoLibrary: left out " + path.string() + ": " + why);
}

// Why an entry that is no regular file (after following links) is no picture of the library.
std::string whyNotAFile(const fs::directory_entry& entry, const std::error_code& typeError)
{
    std::error_code linkError;
    // is_symlink looks at the link itself, so a link whose target cannot be looked at is told
    // apart from other failures.
    if (entry.is_symlink(linkError) && typeError)
        return "a link that leads to no file (" + typeError.message() + ")";
    if (typeError)
        return "cannot be looked at (" + typeError.message() + ")";
    std::error_code folderError;
    return entry.is_directory(folderError) ? "a folder" : "not a regular file";
}

} // namespace

std::string PhotoLibraryItem::versionKey() const
{
    // Example: /p/a.jpg of 2048 bytes modified at tick 5 gives "/p/a.jpg|2048|5".
    return path.string() + "|" + std::to_string(byteCount) + "|" + std::to_string(modified);
}

fs::path PhotoLibrary::directory()
{
    const std::string configured = Settings::shared().photoLibrary();
    // An empty setting counts as not set.
    return configured.empty() ? defaultDirectory() : fs::path(configured);
}

fs::path PhotoLibrary::defaultDirectory()
{
    return UserDefaults::defaultPath().parent_path() / "photo-library";
}

std::vector<PhotoLibraryItem> PhotoLibrary::scan(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        Log::write("PhotoLibrary: no folder " + folder.string());
        return {};
    }
    // Names first, so that the bound keeps the first pictures by name whatever the listing order.
    std::vector<fs::path> candidates;
    std::size_t entries = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // kMaxEntries counts every entry, hidden files and folders included, so a very large
        // folder is not walked to its end.
        if (++entries > kMaxEntries) {
            Log::write("PhotoLibrary: " + folder.string() + " holds more than " + std::to_string(kMaxEntries)
                + " entries; the rest are not looked at");
            break;
        }
        const fs::path& path = it->path();
        if (path.filename().string().starts_with(".")) {
            leaveOut(path, "hidden");
            continue;
        }
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            candidates.push_back(path);
        else
            leaveOut(path, whyNotAFile(*it, typeError));
    }
    // A listing error stops the walk but keeps the candidates already gathered.
    if (error)
        Log::write("PhotoLibrary: cannot list all of " + folder.string() + ": " + error.message());
    std::sort(candidates.begin(), candidates.end());

    std::vector<PhotoLibraryItem> items;
    for (const fs::path& path : candidates) {
        // The check comes before the probe, so the message appears only when a candidate remains
        // after kMaxItems pictures.
        if (items.size() == kMaxItems) {
            Log::write("PhotoLibrary: " + folder.string() + " holds more than " + std::to_string(kMaxItems)
                + " pictures; the rest are left out");
            break;
        }
        const auto info = PictureFileReader::probe(path);
        // Files the reader does not accept are skipped.
        if (!info)
            continue;
        std::error_code timeError;
        const auto modified = fs::last_write_time(path, timeError);
        // A failed time lookup stores 0 instead of dropping the picture.
        items.push_back(PhotoLibraryItem {path, info->byteCount,
            timeError ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count()), info->pixelWidth,
            info->pixelHeight});
    }
    return items;
}
