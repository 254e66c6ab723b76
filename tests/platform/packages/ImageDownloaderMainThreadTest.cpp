/*
 * Checks, where main-thread checks are compiled in, that calling the downloader's download or
 * view-binding call from a worker thread aborts with a message naming that call.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/URLSession.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TempDir.h"

#if TINGXI_MAIN_THREAD_CHECKS

// The downloader keeps its transfers and its views' bindings for the main thread alone.
TEST(ImageDownloaderMainThreadDeathTest, AskingOffTheMainThreadAborts)
{
    // The threadsafe style re-runs the test binary in a child process for each death check, which
    // gtest advises when the test starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    ImageDownloader downloader(std::make_shared<ImageCache>(dir.path() / "images"), URLSession::shared());
    auto imageView = ImageView::create(Rect::make(0, 0, 10, 10));
    EXPECT_DEATH(std::thread([&] { downloader.downloadImage(URL::fromString("http://127.0.0.1:9/a.png"), 0, {}, {}); }).join(),
        "ImageDownloader::downloadImage called off the main thread");
    EXPECT_DEATH(std::thread([&] { downloader.setImage(imageView, "http://127.0.0.1:9/a.png", std::nullopt); }).join(),
        "ImageDownloader::setImage called off the main thread");
}

#endif
