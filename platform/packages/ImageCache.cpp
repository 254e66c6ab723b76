/*
 * Keeps pictures under string keys at two levels: decoded pictures in a memory map with a recency
 * list, and raw bytes in files of one directory, named by a hash of the key. The memory side is
 * guarded by m_mutex and the disk side by m_diskMutex, and each public method takes only its own
 * lock, so memory and disk work on different threads do not wait for each other. Stores trim right
 * after adding: memory drops keys from the back of m_uses until the cost fits, and disk drops the
 * oldest-touched files down to three quarters of the limit. Reads refresh recency, either by
 * moving the key to the front of the list or by touching the file's time.
 */
#include "platform/packages/ImageCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/foundation/BoundedFileRead.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

namespace fs = std::filesystem;

namespace {
// Only files with this extension count for size, trimming and clearing; the .part file of an
// unfinished store has the extension .part, so it is not counted.
constexpr const char* kFileExtension = ".img";

// Takes the key's bytes one at a time, xor then multiply, starting from the seed; two different
// seeds give the two halves of fileNameForKey. The multiplication wraps, as unsigned arithmetic
// does.
std::uint64_t fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// An entry whose type cannot be read counts as no cache file: the error code makes is_regular_file
// return false instead of throwing.
bool isCacheFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error) && entry.path().extension() == kFileExtension;
}

// Takes no lock of its own: callers pass a directory they read under m_diskMutex.
fs::path cacheFile(const fs::path& directory, const std::string& key)
{
    return directory / (ImageCache::fileNameForKey(key) + kFileExtension);
}
}

// The function-local static is built once, on the first call, and every call returns the same
// pointer, so holders off the main thread keep that one cache alive.
std::shared_ptr<ImageCache> ImageCache::sharedHandle()
{
    static const auto cache = std::make_shared<ImageCache>(defaultDiskDirectory());
    return cache;
}

ImageCache& ImageCache::shared()
{
    return *sharedHandle();
}

// An empty variable counts as unset: XDG_CACHE_HOME is used only when it is set and non-empty,
// then HOME with .cache, and otherwise the system's temporary directory.
fs::path ImageCache::defaultDiskDirectory()
{
    fs::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".cache";
    else
        base = fs::temp_directory_path();
    return base / "tingxi" / "images";
}

std::string ImageCache::fileNameForKey(const std::string& key)
{
    // Two differently seeded 64-bit hashes: a 128-bit name that no address can steer into a path.
    char name[40];
    // Two zero-padded 16-digit hex numbers make 32 characters, which fit the 40-byte buffer
    // together with the terminating NUL whatever the key's length.
    std::snprintf(name, sizeof name, "%016llx%016llx",
        static_cast<unsigned long long>(fnv1a(key, 0xcbf29ce484222325ull)),
        static_cast<unsigned long long>(fnv1a(key, 0x84222325cbf29ce4ull)));
    return name;
}

// The directory is not created here; storeOnDisk creates it when it first writes.
ImageCache::ImageCache(fs::path diskDirectory) : m_diskDirectory(std::move(diskDirectory)) { }

fs::path ImageCache::diskDirectory() const
{
    std::lock_guard lock(m_diskMutex);
    return m_diskDirectory;
}

void ImageCache::setDiskDirectory(fs::path directory)
{
    std::lock_guard lock(m_diskMutex);
    m_diskDirectory = std::move(directory);
}

std::uint64_t ImageCache::costOf(const Picture& picture)
{
    // Four bytes per pixel, so a 100 x 50 pixel picture costs 20000. The product is taken in 64
    // bits so that large pictures do not overflow.
    return static_cast<std::uint64_t>(picture.pixelWidth()) * static_cast<std::uint64_t>(picture.pixelHeight()) * 4;
}

std::optional<Picture> ImageCache::memoryPicture(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_memory.find(key);
    if (found == m_memory.end())
        return std::nullopt;
    // A hit moves its key's node to the front of m_uses; splice keeps every stored list iterator
    // valid.
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.picture;
}

void ImageCache::storeInMemory(const std::string& key, const Picture& picture)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t cost = costOf(picture);
    // Replacing a key first takes out the old entry and its cost, so m_memoryCost stays the sum of
    // the stored costs; an oversized replacement therefore leaves the key absent.
    if (auto found = m_memory.find(key); found != m_memory.end()) {
        m_memoryCost -= found->second.cost;
        m_uses.erase(found->second.use);
        m_memory.erase(found);
    }
    // A picture larger than the whole budget would only push everything else out.
    if (cost > m_memoryLimit)
        return;
    // The entry keeps the iterator to its node in m_uses, so hits and removals reach the node
    // without a search.
    m_uses.push_front(key);
    m_memory.emplace(key, Entry {picture, cost, m_uses.begin()});
    m_memoryCost += cost;
    trimMemory();
}

// Runs under m_mutex, which the caller holds. Every key in m_uses has an entry in m_memory, so the
// back of the list is always found; with a limit of 0, everything goes.
void ImageCache::trimMemory()
{
    while (m_memoryCost > m_memoryLimit && !m_uses.empty()) {
        auto found = m_memory.find(m_uses.back());
        m_memoryCost -= found->second.cost;
        m_memory.erase(found);
        m_uses.pop_back();
    }
}

std::uint64_t ImageCache::memoryCost() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryCost;
}

std::uint64_t ImageCache::memoryLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryLimit;
}

void ImageCache::setMemoryLimit(std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_memoryLimit = bytes;
    // Lowering the limit trims at once; raising it drops nothing.
    trimMemory();
}

void ImageCache::clearMemory()
{
    std::lock_guard lock(m_mutex);
    m_memory.clear();
    m_uses.clear();
    m_memoryCost = 0;
}

fs::path ImageCache::diskPathForKey(const std::string& key) const
{
    // diskDirectory takes m_diskMutex only briefly, so a later setDiskDirectory changes where this
    // key is read and stored.
    return cacheFile(diskDirectory(), key);
}

std::optional<std::string> ImageCache::diskData(const std::string& key)
{
    std::lock_guard lock(m_diskMutex);
    const fs::path path = cacheFile(m_diskDirectory, key);
    // A file larger than a download may be was not written here: it is not read into memory.
    BoundedFileRead file = BoundedFileRead::of(path, Settings::shared().maxPictureBytes());
    // A missing or unreadable file returns nothing without a log entry; only an oversized one is
    // logged.
    if (file.status == BoundedFileRead::Status::TooLarge)
        Log::write("ImageCache: " + path.filename().string() + " is larger than a picture may be; not read");
    if (file.status != BoundedFileRead::Status::Read)
        return std::nullopt;
    // The file's time is its last use: trimming drops the least recently used first.
    std::error_code error;
    // A failure to touch the time is ignored, and the bytes are returned either way.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return std::move(file.bytes);
}

void ImageCache::storeOnDisk(const std::string& key, const std::string& bytes)
{
    std::lock_guard lock(m_diskMutex);
    std::error_code error;
    // A failure here is left to the open below, which then fails and returns.
    fs::create_directories(m_diskDirectory, error);
    const fs::path path = cacheFile(m_diskDirectory, key);
    // Written aside and renamed, so a reader never sees half a file.
    const fs::path partial = fs::path(path).concat(".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            fs::remove(partial, error);
            return;
        }
    }
    // rename replaces an earlier file for the same key.
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, error);
        return;
    }
    // Runs under the same lock after each successful store. The new file has the newest time, so
    // it sorts last and is removed only if it alone exceeds three quarters of the limit.
    trimDisk();
}

// Runs under m_diskMutex, which the caller holds. It scans the directory once, skips entries whose
// size or time cannot be read, and returns early while the total is within the limit.
void ImageCache::trimDisk()
{
    struct File {
        fs::path path;
        std::uint64_t size;
        fs::file_time_type time;
    };
    std::vector<File> files;
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(m_diskDirectory, error), end; !error && it != end; it.increment(error)) {
        if (!isCacheFile(*it))
            continue;
        std::error_code fileError;
        const auto size = it->file_size(fileError);
        const auto time = it->last_write_time(fileError);
        if (fileError)
            continue;
        files.push_back({it->path(), size, time});
        total += size;
    }
    if (total <= m_diskLimit)
        return;
    // Oldest time first; because diskData touches every file it reads, these are the least
    // recently used.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
    // Down to three quarters, so that one more store does not trim again at once.
    const std::uint64_t goal = m_diskLimit / 4 * 3;
    for (const File& file : files) {
        if (total <= goal)
            break;
        std::error_code removeError;
        // A file that cannot be removed keeps its size in the total, and the loop goes on to the
        // next file.
        if (fs::remove(file.path, removeError))
            total -= file.size;
    }
}

std::uint64_t ImageCache::diskLimit() const
{
    std::lock_guard lock(m_diskMutex);
    return m_diskLimit;
}

void ImageCache::setDiskLimit(std::uint64_t bytes)
{
    std::lock_guard lock(m_diskMutex);
    m_diskLimit = bytes;
    trimDisk();
}

std::uint64_t ImageCache::diskSize() const
{
    std::lock_guard lock(m_diskMutex);
    // Counts only .img files and trims nothing.
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(m_diskDirectory, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (isCacheFile(*it))
            total += it->file_size(fileError);
    }
    return total;
}

void ImageCache::clearDisk()
{
    std::lock_guard lock(m_diskMutex);
    std::error_code error;
    // Removes the cache files one by one and leaves the directory and any other files in place;
    // the memory side is untouched.
    for (fs::directory_iterator it(m_diskDirectory, error), end; !error && it != end; it.increment(error)) {
        std::error_code removeError;
        if (isCacheFile(*it))
            fs::remove(it->path(), removeError);
    }
}
