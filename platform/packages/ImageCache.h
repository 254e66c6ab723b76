#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/graphics/Picture.h"

// Where a picture came from.
enum class ImageCacheKind { None, Memory, Disk };

// Pictures by address: decoded pictures in memory (least recently used dropped first, bounded by
// their pixel bytes) and the downloaded bytes on disk (bounded; the least recently used files go
// first). Disk files are named by a hash of the address, never by the address itself. Safe from
// any thread; disk work belongs off the main thread.
class ImageCache {
public:
    static constexpr std::uint64_t kDefaultMemoryLimit = 64ull << 20;
    static constexpr std::uint64_t kDefaultDiskLimit = 100ull << 20;

    // The process-wide cache, on defaultDiskDirectory().
    static ImageCache& shared();
    // The same, for owners that must keep it alive (work off the main thread).
    static std::shared_ptr<ImageCache> sharedHandle();
    // $XDG_CACHE_HOME/tingxi/images, or ~/.cache/tingxi/images.
    [[nodiscard]] static std::filesystem::path defaultDiskDirectory();
    // The file name an address is kept under: 32 hex digits.
    [[nodiscard]] static std::string fileNameForKey(const std::string& key);

    explicit ImageCache(std::filesystem::path diskDirectory);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    [[nodiscard]] std::filesystem::path diskDirectory() const;
    // Moves the disk cache (created when first written); the memory cache is kept.
    void setDiskDirectory(std::filesystem::path directory);

    // Memory.
    [[nodiscard]] std::optional<Picture> memoryPicture(const std::string& key);
    void storeInMemory(const std::string& key, const Picture& picture);
    [[nodiscard]] std::uint64_t memoryCost() const;
    [[nodiscard]] std::uint64_t memoryLimit() const;
    void setMemoryLimit(std::uint64_t bytes);
    void clearMemory();

    // Disk: the bytes as downloaded.
    [[nodiscard]] std::optional<std::string> diskData(const std::string& key);
    void storeOnDisk(const std::string& key, const std::string& bytes);
    [[nodiscard]] std::filesystem::path diskPathForKey(const std::string& key) const;
    [[nodiscard]] std::uint64_t diskLimit() const;
    void setDiskLimit(std::uint64_t bytes);
    // Bytes of all files in the disk cache now.
    [[nodiscard]] std::uint64_t diskSize() const;
    void clearDisk();

    [[nodiscard]] static std::uint64_t costOf(const Picture& picture);

private:
    struct Entry {
        Picture picture;
        std::uint64_t cost;
        std::list<std::string>::iterator use;
    };
    void trimMemory();
    void trimDisk();

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_memory;
    std::list<std::string> m_uses; // most recent first
    std::uint64_t m_memoryCost = 0;
    std::uint64_t m_memoryLimit = kDefaultMemoryLimit;

    mutable std::mutex m_diskMutex;
    std::filesystem::path m_diskDirectory;
    std::uint64_t m_diskLimit = kDefaultDiskLimit;
};
