#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Picture.h"
#include "platform/packages/PhotoLibrary.h"

class ImageCache;

// Thumbnails of photo-library pictures: decoded and scaled on the global pool, kept in the memory
// part of an image cache (so a later picker shows them at once), handed over on the main thread.
// Main thread only. A completion never runs before loadThumbnail() has returned, nor after the
// loader is gone; requests for one picture share one decode.
class ThumbnailLoader {
public:
    using Completion = std::function<void(std::optional<Picture> thumbnail)>;

    // Thumbnails whose shorter side is `pixelSize` pixels.
    ThumbnailLoader(std::shared_ptr<ImageCache> cache, int pixelSize);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    [[nodiscard]] int pixelSize() const { return m_pixelSize; }
    // The thumbnail of this version of the file, when it is in the cache.
    [[nodiscard]] std::optional<Picture> cachedThumbnail(const PhotoLibraryItem& item) const;
    // `completion` gets the thumbnail, or none when the file cannot be read as a picture (then
    // asked again, it answers none without reading the file again).
    void loadThumbnail(const PhotoLibraryItem& item, Completion completion);
    // Decodes asked for and not yet handed over.
    [[nodiscard]] std::size_t pendingCount() const { return m_waiting.size(); }

private:
    [[nodiscard]] std::string cacheKey(const PhotoLibraryItem& item) const;
    void finished(const std::string& key, std::optional<Picture> thumbnail);

    std::shared_ptr<ImageCache> m_cache;
    int m_pixelSize;
    // Read by the decodes on the pool: a decode that has not started when the loader goes is skipped.
    std::shared_ptr<std::atomic<bool>> m_alive;
    std::map<std::string, std::vector<Completion>> m_waiting;
    std::set<std::string> m_failed;
};
