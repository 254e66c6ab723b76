/*
 * Fetches pictures by address for callers and image views, on the main thread. A request checks
 * the memory cache, then joins or creates a Download keyed by the absolute address. A new Download
 * checks the disk cache on a global queue and, on a miss, waits in a normal or a low queue for one
 * of kMaxConcurrentDownloads slots. Bodies decode off the main thread, and finish hands the result
 * to every waiter that has not cancelled. Download ids and the m_alive flag make late callbacks do
 * nothing, and setImage's generations let only a view's latest address update it.
 */
#include "platform/packages/ImageDownloader.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URLSession.h"
#include "platform/ui/ImageView.h"

void ImageDownloadToken::cancel()
{
    // A repeated cancel does nothing; the flag is set before the callback runs, so a cancel
    // reached from inside the callback also returns here.
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (auto onCancel = std::move(m_onCancel)) {
        // A moved-from std::function is left valid but unspecified, so it is cleared explicitly,
        // and the callback runs at most once.
        m_onCancel = nullptr;
        onCancel();
    }
}

ImageDownloader& ImageDownloader::shared()
{
    // Uses the process-wide cache handle, so background closures that hold it keep that cache
    // alive.
    static ImageDownloader downloader(ImageCache::sharedHandle(), URLSession::shared());
    return downloader;
}

ImageDownloader::ImageDownloader(std::shared_ptr<ImageCache> cache, URLSession& session)
    : m_cache(std::move(cache)), m_session(session), m_alive(std::make_shared<bool>(true))
{
}

ImageDownloader::~ImageDownloader()
{
    // Expiring m_alive first makes every closure already posted, each of which checks it, skip its
    // call into this object.
    m_alive.reset();
    for (auto& [key, download] : m_downloads) {
        if (download.task)
            download.task->cancel();
    }
}

std::shared_ptr<ImageDownloadToken> ImageDownloader::downloadImage(const std::optional<URL>& url, int options,
    Progress progress, Completion completion)
{
    assertMainThread("ImageDownloader::downloadImage");
    auto token = std::make_shared<ImageDownloadToken>();
    // Failures and memory hits also complete through Dispatch::toMain and never inside this call,
    // so the caller holds the token first and can cancel before the completion runs.
    if (!url) {
        Dispatch::toMain([token, completion = std::move(completion)] {
            if (!token->isCancelled() && completion)
                completion(std::nullopt, URLError {URLError::kBadURL, "no valid address"}, ImageCacheKind::None, true);
        });
        return token;
    }
    const std::string key = url->absoluteString();
    if (auto picture = m_cache->memoryPicture(key)) {
        Dispatch::toMain([token, picture = *picture, completion = std::move(completion)] {
            if (!token->isCancelled() && completion)
                completion(picture, std::nullopt, ImageCacheKind::Memory, true);
        });
        return token;
    }

    const bool lowPriority = (options & LowPriority) != 0;
    auto found = m_downloads.find(key);
    const bool joining = found != m_downloads.end();
    if (!joining) {
        // Ids grow with each new download, so a later download under the same key never shares an
        // id with one that was dropped.
        Download download {++m_nextDownloadId, *url, lowPriority, false, nullptr, {}};
        found = m_downloads.emplace(key, std::move(download)).first;
    } else if (!lowPriority && found->second.lowPriority) {
        found->second.lowPriority = false;
        if (!found->second.started && std::find(m_waitingLow.begin(), m_waitingLow.end(), key) != m_waitingLow.end())
            m_waitingNormal.push_back(key);
    }
    found->second.waiters.push_back({token, std::move(progress), std::move(completion)});

    std::weak_ptr<bool> alive = m_alive;
    // The token's cancel removes its own waiter, found by raw pointer, and does so only while the
    // downloader lives.
    token->m_onCancel = [this, alive, key, raw = token.get()] {
        if (alive.lock())
            dropWaiter(key, raw);
    };
    // Only the first request for a key starts the disk lookup; later requests wait on it.
    if (!joining)
        lookUpDisk(key, found->second.id);
    return token;
}

ImageDownloader::Download* ImageDownloader::findDownload(const std::string& key, std::uint64_t id)
{
    auto found = m_downloads.find(key);
    // Null when the key is gone or now belongs to a newer download.
    return found != m_downloads.end() && found->second.id == id ? &found->second : nullptr;
}

void ImageDownloader::lookUpDisk(const std::string& key, std::uint64_t id)
{
    std::weak_ptr<bool> alive = m_alive;
    Dispatch::toGlobal([this, alive, cache = m_cache, key, id] {
        std::optional<Picture> picture;
        long long bytes = 0;
        // The cache handle is captured by value, so it stays alive for this closure; bytes stays 0
        // on a miss.
        if (auto data = cache->diskData(key)) {
            bytes = static_cast<long long>(data->size());
            picture = Picture::decode(*data);
        }
        Dispatch::toMain([this, alive, key, id, picture = std::move(picture), bytes] {
            if (alive.lock())
                diskLookedUp(key, id, picture, bytes);
        });
    });
}

void ImageDownloader::diskLookedUp(const std::string& key, std::uint64_t id, std::optional<Picture> picture,
    long long bytes)
{
    // A decoded picture goes into memory even when every waiter has left, so the next request for
    // it hits memory.
    if (picture)
        m_cache->storeInMemory(key, *picture);
    Download* download = findDownload(key, id);
    if (!download)
        return;
    // A disk hit finishes with kind Disk; a miss or an undecodable file falls through to the
    // network.
    if (picture)
        finish(key, picture, std::nullopt, ImageCacheKind::Disk, bytes);
    else
        enqueue(key, download->lowPriority);
}

void ImageDownloader::enqueue(const std::string& key, bool lowPriority)
{
    (lowPriority ? m_waitingLow : m_waitingNormal).push_back(key);
    startWaiting();
}

void ImageDownloader::startWaiting()
{
    // Normal waiters always go before low ones; a key that was dropped or has already started is
    // skipped without using a slot.
    while (m_running < kMaxConcurrentDownloads && (!m_waitingNormal.empty() || !m_waitingLow.empty())) {
        auto& queue = m_waitingNormal.empty() ? m_waitingLow : m_waitingNormal;
        const std::string key = queue.front();
        queue.pop_front();
        auto found = m_downloads.find(key);
        if (found == m_downloads.end() || found->second.started)
            continue;
        Download& download = found->second;
        download.started = true;
        ++m_running;
        std::weak_ptr<bool> alive = m_alive;
        URLRequest request(download.url, kTimeout);
        // The request carries the same picture size limit that diskData uses when it reads files.
        request.setMaximumBodySize(Settings::shared().maxPictureBytes());
        download.task = m_session.sendAsynchronous(request,
            [this, alive, key, id = download.id](const URLResult& result) {
                if (alive.lock())
                    transferEnded(key, id, result);
            });
    }
}

void ImageDownloader::transferEnded(const std::string& key, std::uint64_t id, const URLResult& result)
{
    // The end of every transfer frees a slot, even when its download was dropped, and startWaiting
    // then refills it.
    --m_running;
    if (findDownload(key, id)) {
        if (result.error) {
            finish(key, std::nullopt, result.error, ImageCacheKind::None, 0);
        } else if (!result.response || result.response->statusCode >= 400) {
            const int status = result.response ? result.response->statusCode : 0;
            finish(key, std::nullopt, URLError {URLError::kBadServerResponse, "the server answered " + std::to_string(status)},
                ImageCacheKind::None, 0);
        } else {
            // Decoding a picture takes long enough to stall scrolling: off the main thread.
            std::weak_ptr<bool> alive = m_alive;
            Dispatch::toGlobal([this, alive, cache = m_cache, key, id, body = result.body] {
                std::optional<Picture> picture = Picture::decode(body);
                // Only bytes that decode are kept on disk.
                if (picture)
                    cache->storeOnDisk(key, body);
                Dispatch::toMain([this, alive, key, id, picture = std::move(picture), bytes = body.size()] {
                    if (alive.lock())
                        decoded(key, id, picture, static_cast<long long>(bytes));
                });
            });
        }
    }
    startWaiting();
}

void ImageDownloader::decoded(const std::string& key, std::uint64_t id, std::optional<Picture> picture,
    long long bytes)
{
    if (picture)
        m_cache->storeInMemory(key, *picture);
    if (!findDownload(key, id))
        return;
    // A network result reports kind None, and bytes feeds the final progress call.
    if (picture)
        finish(key, picture, std::nullopt, ImageCacheKind::None, bytes);
    else
        finish(key, std::nullopt, URLError {URLError::kCannotDecodeContent, "the answer is no picture"}, ImageCacheKind::None, 0);
}

void ImageDownloader::finish(const std::string& key, std::optional<Picture> picture, std::optional<URLError> error,
    ImageCacheKind kind, long long bytes)
{
    auto found = m_downloads.find(key);
    if (found == m_downloads.end())
        return;
    // Waiters are moved out and the entry erased before any completion runs, so a completion that
    // asks for the same key again starts a new download instead of joining this one.
    std::vector<Waiter> waiters = std::move(found->second.waiters);
    m_downloads.erase(found);
    for (Waiter& waiter : waiters) {
        if (waiter.token->isCancelled())
            continue;
        // Clearing m_onCancel means a later cancel on a token that was already served only sets
        // its flag.
        waiter.token->m_onCancel = nullptr;
        // Progress is reported once, as all bytes of all bytes, just before the completion;
        // failures pass 0 and skip it.
        if (waiter.progress && bytes > 0)
            waiter.progress(bytes, bytes);
        if (waiter.completion)
            waiter.completion(picture, error, kind, true);
    }
}

void ImageDownloader::dropWaiter(const std::string& key, const ImageDownloadToken* token)
{
    auto found = m_downloads.find(key);
    if (found == m_downloads.end())
        return;
    auto& waiters = found->second.waiters;
    // The match is by pointer, so only this token's waiter is removed.
    std::erase_if(waiters, [token](const Waiter& waiter) { return waiter.token.get() == token; });
    if (!waiters.empty())
        return;
    // Nobody waits any more: stop the transfer (its cancelled completion is ignored by id).
    if (found->second.task)
        found->second.task->cancel();
    m_downloads.erase(found);
}

void ImageDownloader::setImage(const std::shared_ptr<ImageView>& imageView, const std::string& urlText,
    std::optional<Picture> placeholder, Completion completion, int options)
{
    assertMainThread("ImageDownloader::setImage");
    if (!imageView)
        return;
    // Any earlier request for this view is cancelled first, so its completion cannot overwrite
    // what follows.
    cancelImage(*imageView);
    // Bindings are keyed by raw pointer, so bindings of views already destroyed are pruned on each
    // call.
    std::erase_if(m_bindings, [](const auto& entry) { return entry.second.view.expired(); });

    imageView->setPicture(std::move(placeholder));
    const std::optional<URL> url = URL::fromString(urlText);
    // A picture in memory shows at once. Its completion still comes later, through a binding like
    // any other, so that rebinding or cancelling the view before then stops it.
    const std::optional<Picture> inMemory = url ? m_cache->memoryPicture(url->absoluteString()) : std::nullopt;
    if (inMemory)
        imageView->setPicture(inMemory);
    // With no completion to call, a memory hit or an invalid address needs no binding; with a
    // completion, the request still goes through downloadImage so the outcome is reported later.
    if (!completion && (inMemory || !url))
        return;

    const ImageView* raw = imageView.get();
    // A generation number per call tells bindings apart even when a new view takes a destroyed
    // view's address.
    const std::uint64_t generation = ++m_generation;
    std::weak_ptr<ImageView> weakView = imageView;
    std::weak_ptr<bool> alive = m_alive;
    auto token = downloadImage(url, options, {},
        [this, alive, raw, generation, weakView, completion = std::move(completion)](std::optional<Picture> picture,
            std::optional<URLError> error, ImageCacheKind kind, bool finished) {
            if (!alive.lock())
                return;
            auto binding = m_bindings.find(raw);
            if (binding == m_bindings.end() || binding->second.generation != generation)
                return; // superseded: another address was given to this view since
            m_bindings.erase(binding);
            // The view changes only on success; a failure leaves the placeholder in place.
            if (auto view = weakView.lock(); view && picture)
                view->setPicture(picture);
            if (completion)
                completion(std::move(picture), std::move(error), kind, finished);
        });
    // The binding is stored after downloadImage returns; because completions never run inside that
    // call, the binding is in place by the time the completion looks for it.
    m_bindings[raw] = Binding {weakView, generation, token};
}

void ImageDownloader::cancelImage(const ImageView& imageView)
{
    auto found = m_bindings.find(&imageView);
    if (found == m_bindings.end())
        return;
    // The token is taken out and the binding erased before cancelling, so nothing reached from
    // cancel finds the binding again.
    auto token = std::move(found->second.token);
    m_bindings.erase(found);
    if (token)
        token->cancel();
}
