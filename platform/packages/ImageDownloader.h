#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCache.h"

class ImageView;
class URLSession;
class URLTask;

enum ImageDownloadOptions {
    LowPriority = 1, // starts after every waiting download of normal priority
};

// One caller's interest in a download; cancel() drops it (its completion then never runs) and
// ends the transfer when nobody else waits for it.
class ImageDownloadToken {
public:
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

private:
    friend class ImageDownloader;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

// Fetches pictures by address through the image cache and URLSession. Main thread only; every
// completion runs on the main thread, never before the call that asked for it has returned.
// Several requests for one address share one transfer; bytes are decoded off the main thread.
class ImageDownloader {
public:
    using Progress = std::function<void(long long received, long long expected)>;
    using Completion = std::function<void(std::optional<Picture> picture, std::optional<URLError> error,
        ImageCacheKind cacheKind, bool finished)>;

    static constexpr int kMaxConcurrentDownloads = 6;
    static constexpr double kTimeout = 30;

    // On ImageCache::shared() and URLSession::shared().
    static ImageDownloader& shared();

    // The cache is shared with the decoding done off the main thread.
    ImageDownloader(std::shared_ptr<ImageCache> cache, URLSession& session);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    [[nodiscard]] ImageCache& cache() { return *m_cache; }

    // The picture at `url`: from memory, else from disk, else downloaded (then kept in both
    // caches). `completion` runs once, with a picture (error none) or an error (picture none);
    // `finished` is always true. `progress` hears the bytes once they are all in. Errors beside the
    // transfer's: no URL is URLError::kBadURL, a status of 400 or more kBadServerResponse, bytes that
    // are no PNG or JPEG kCannotDecodeContent, more bytes than Settings' maxPictureBytes()
    // kDataLengthExceedsMaximum.
    std::shared_ptr<ImageDownloadToken> downloadImage(const std::optional<URL>& url, int options,
        Progress progress, Completion completion);

    // Shows `placeholder` in `imageView` and then the picture at `urlText` when it comes; a picture
    // already in memory shows at once. A later call for the same view supersedes this one: the
    // older picture never lands. A text that is no URL, or a download that ends without a picture,
    // leaves the placeholder. `completion` (optional) runs once when the picture landed or failed,
    // and not at all when superseded.
    void setImage(const std::shared_ptr<ImageView>& imageView, const std::string& urlText,
        std::optional<Picture> placeholder, Completion completion = {}, int options = 0);
    // Stops filling `imageView` (its picture stays as it is).
    void cancelImage(const ImageView& imageView);

    // Transfers running or waiting to start.
    [[nodiscard]] std::size_t pendingDownloadCount() const { return m_downloads.size(); }

private:
    struct Waiter {
        std::shared_ptr<ImageDownloadToken> token;
        Progress progress;
        Completion completion;
    };
    struct Download {
        std::uint64_t id = 0;
        URL url;
        bool lowPriority = true;
        bool started = false;
        std::shared_ptr<URLTask> task;
        std::vector<Waiter> waiters;
    };
    struct Binding {
        std::weak_ptr<ImageView> view;
        std::uint64_t generation = 0;
        std::shared_ptr<ImageDownloadToken> token;
    };

    [[nodiscard]] Download* findDownload(const std::string& key, std::uint64_t id);
    void lookUpDisk(const std::string& key, std::uint64_t id);
    void diskLookedUp(const std::string& key, std::uint64_t id, std::optional<Picture> picture, long long bytes);
    void enqueue(const std::string& key, bool lowPriority);
    void startWaiting();
    void transferEnded(const std::string& key, std::uint64_t id, const URLResult& result);
    void decoded(const std::string& key, std::uint64_t id, std::optional<Picture> picture, long long bytes);
    void finish(const std::string& key, std::optional<Picture> picture, std::optional<URLError> error,
        ImageCacheKind kind, long long bytes);
    void dropWaiter(const std::string& key, const ImageDownloadToken* token);

    std::shared_ptr<ImageCache> m_cache;
    URLSession& m_session;
    // Shared with work off the main thread, which must not touch a destroyed downloader.
    std::shared_ptr<bool> m_alive;
    std::map<std::string, Download> m_downloads;
    std::deque<std::string> m_waitingNormal;
    std::deque<std::string> m_waitingLow;
    int m_running = 0;
    std::uint64_t m_nextDownloadId = 0;
    std::map<const ImageView*, Binding> m_bindings;
    std::uint64_t m_generation = 0;
};
