/*
 * Serves thumbnails keyed by pixel size and the item's version key. A memory-cache hit or a
 * remembered failure is answered through the main queue, and any other request queues its
 * completion under the key. The first request for a key starts one read on the global queue, which
 * stores a decoded picture in the cache and posts back to the main thread. There finished()
 * records failures and hands the result to every waiting completion. The shared alive flag,
 * cleared by the destructor, stops queued work from reaching a loader that is gone.
 */
#include "platform/packages/ThumbnailLoader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/PictureFileReader.h"

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<ImageCache> cache, int pixelSize)
    : m_cache(std::move(cache))
    , m_pixelSize(pixelSize)
    , m_alive(std::make_shared<std::atomic<bool>>(true))
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    m_alive->store(false);
}

std::string ThumbnailLoader::cacheKey(const PhotoLibraryItem& item) const
{
    // The size is part of the key, so loaders of different sizes sharing one cache never hand each
    // other's pictures: size 120 and version key v give "photo-library-thumbnail:120:v".
    return "photo-library-thumbnail:" + std::to_string(m_pixelSize) + ":" + item.versionKey();
}

std::optional<Picture> ThumbnailLoader::cachedThumbnail(const PhotoLibraryItem& item) const
{
    return m_cache->memoryPicture(cacheKey(item));
}

void ThumbnailLoader::loadThumbnail(const PhotoLibraryItem& item, Completion completion)
{
    const std::string key = cacheKey(item);
    std::optional<Picture> known;
    // A remembered failure is checked first and answers with an empty optional, with no cache
    // lookup.
    bool answerNow = m_failed.contains(key);
    if (!answerNow) {
        known = m_cache->memoryPicture(key);
        answerNow = known.has_value();
    }
    if (answerNow) {
        // Even a cache hit is posted rather than called, so the completion never runs inside
        // loadThumbnail().
        Dispatch::toMain([alive = m_alive, completion = std::move(completion), known] {
            if (alive->load() && completion)
                completion(known);
        });
        return;
    }
    auto& waiting = m_waiting[key];
    waiting.push_back(std::move(completion));
    // Only the first waiter starts a read; later requests for the same key join its list.
    if (waiting.size() > 1)
        return;
    Dispatch::toGlobal([alive = m_alive, cache = m_cache, path = item.path, size = m_pixelSize, key, this] {
        if (!alive->load())
            return;
        auto thumbnail = PictureFileReader::readThumbnail(path, size);
        if (thumbnail)
            cache->storeInMemory(key, *thumbnail);
        Dispatch::toMain([alive, key, thumbnail = std::move(thumbnail), this]() mutable {
            // Checked on the main thread, where the loader ends.
            if (alive->load())
                finished(key, std::move(thumbnail));
        });
    });
}

void ThumbnailLoader::finished(const std::string& key, std::optional<Picture> thumbnail)
{
    if (!thumbnail)
        m_failed.insert(key);
    // The list is taken out of the map before any completion runs. A completion that calls
    // loadThumbnail() again for this key then gets a fresh entry and does not change the list
    // being walked.
    auto node = m_waiting.extract(key);
    if (node.empty())
        return;
    for (auto& completion : node.mapped())
        if (completion)
            completion(thumbnail);
}
