// A thumbnail the grid shows again (scrolling back): taken from the image cache's memory, through
// setImage or the plain lookup, against decoding the same PNG afresh.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/URLSession.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/ui/ImageView.h"

namespace {

// The key the thumbnail is stored under and looked up by; both cached benchmarks use the same
// string, so their lookups find it.
const std::string kAddress = "http://127.0.0.1:1/glass/bankuang_01.png";

// Reads the sample PNG whole; if the file cannot be opened nothing is read and the result is
// empty, which the callers treat as the thumbnail missing.
std::string thumbnailBytes()
{
    const auto file = std::filesystem::path(TINGXI_SOURCE_DIR) / "tools" / "shop_server" / "sample"
        / "public" / "glass" / "bankuang_01.png";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The cache and the downloader built over it, kept together as one set-up.
struct Cached {
    std::shared_ptr<ImageCache> cache;
    std::unique_ptr<ImageDownloader> downloader;
};

// Builds a cache over a temporary folder and a downloader over it, then decodes the thumbnail and
// stores it in memory under the key. On a failed decode it only marks the benchmark skipped and
// still returns, so the caller's timing loop does not run.
Cached cachedThumbnail(benchmark::State& state)
{
    Cached cached;
    cached.cache = std::make_shared<ImageCache>(std::filesystem::temp_directory_path() / "tingxi-bench-images");
    cached.downloader = std::make_unique<ImageDownloader>(cached.cache, URLSession::shared());
    auto picture = Picture::decode(thumbnailBytes());
    if (!picture)
        state.SkipWithError("the sample thumbnail is missing");
    else
        cached.cache->storeInMemory(kAddress, *picture);
    return cached;
}

void BM_ThumbnailFromMemoryCache(benchmark::State& state)
{
    Cached cached = cachedThumbnail(state);
    for (auto _ : state) {
        // The plain lookup, with no view or downloader involved.
        auto picture = cached.cache->memoryPicture(kAddress);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_ThumbnailFromMemoryCache);

void BM_ThumbnailThroughSetImage(benchmark::State& state)
{
    Cached cached = cachedThumbnail(state);
    // One view receives the picture in every iteration.
    auto view = ImageView::create(Rect::make(0, 0, 250, 163));
    for (auto _ : state) {
        // Goes through the downloader for an address already held in memory.
        cached.downloader->setImage(view, kAddress, std::nullopt);
        benchmark::DoNotOptimize(view->picture());
    }
}
BENCHMARK(BM_ThumbnailThroughSetImage);

void BM_ThumbnailDecodedAfresh(benchmark::State& state)
{
    const std::string bytes = thumbnailBytes();
    // An empty string means the file could not be read; after the skip the loop below does not
    // run.
    if (bytes.empty())
        state.SkipWithError("the sample thumbnail is missing");
    for (auto _ : state) {
        auto picture = Picture::decode(bytes);
        benchmark::DoNotOptimize(picture);
    }
    // Counts the PNG's encoded size for each decode, so the rate is compressed input per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ThumbnailDecodedAfresh);

} // namespace

BENCHMARK_MAIN();
