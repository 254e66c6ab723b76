#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One picture of the photo library, as it was when the folder was read.
struct PhotoLibraryItem {
    std::filesystem::path path;
    std::uintmax_t byteCount = 0;
    // The file's modification time, in ticks of the file clock.
    std::int64_t modified = 0;
    // As stored, before any EXIF orientation.
    int pixelWidth = 0;
    int pixelHeight = 0;

    // Names this version of the file: a file rewritten in place gets another key.
    [[nodiscard]] std::string versionKey() const;
};

// The photo library: the PNG and JPEG pictures directly inside one folder.
class PhotoLibrary {
public:
    // A folder of more pictures lists only the first ones by name.
    static constexpr std::size_t kMaxItems = 2000;
    // Entries of the folder looked at, in the order the system lists them.
    static constexpr std::size_t kMaxEntries = 20000;

    // The setting "photo_library" when set, else defaultDirectory().
    [[nodiscard]] static std::filesystem::path directory();
    // photo-library in the application's data folder ($XDG_DATA_HOME/tingxi), beside the
    // user-defaults store; scripts/fetch-photo-library puts sample photographs there.
    [[nodiscard]] static std::filesystem::path defaultDirectory();

    // The pictures directly in `folder`, sorted by file name. Hidden files, folders, links that lead
    // to no file (dangling, or in a loop), files that are no PNG or JPEG and files over
    // PictureFileReader's bounds are left out (each with a log line). A name is taken as the bytes
    // the system gives, UTF-8 or not. A missing or unreadable folder has none. Reads the disk: call
    // it off the main thread.
    [[nodiscard]] static std::vector<PhotoLibraryItem> scan(const std::filesystem::path& folder);
};
