#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/PhotoReceiver.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/OperationQueue.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/Toast.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/TempDir.h"
#include "tools/shop_server/ShopData.h"
#include "tools/shop_server/ShopServer.h"

// A one-colour picture of w x h pixels at scale 1.
inline Picture solidPicture(int width, int height, Rgba8 colour)
{
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width, height), colour);
    return Picture::fromPixels(pixels);
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Stands in for the try-on screen: the controller at index 1 of the stack, keeping what it is
// handed.
class PhotoTaker : public ViewController, public PhotoReceiver {
public:
    void writePhoto(const Picture& picture) override { received.push_back(picture); }
    std::vector<Picture> received;
};

// A small shop of our own in a temporary folder, served by the stand-in shop server, and the key
// window with the stack the star screens expect below them: [home, try-on].
class StarScreensTest : public ManualClockTest {
protected:
    // One star photo of the shop: its file and the picture written there.
    struct Photo {
        std::string path;
        Picture picture;
    };

    void SetUp() override
    {
        ManualClockTest::SetUp();
        Screen::mainScreen().setSystemVersion("7.0");
        ImageCache::shared().setDiskDirectory(m_folder / "cache");
        ImageCache::shared().clearMemory();

        window = Window::create();
        home = ViewController::create();
        tryOn = std::make_shared<PhotoTaker>();
        navigation = NavigationController::create(home);
        navigation->pushViewController(tryOn, false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Requests and downloads still running end here, so none is cut off by the loop's reset.
        drain();
        KQUtil::removeProgressHUB(nullptr);
        ManualClockTest::TearDown();
        m_server.stop();
        Settings::shared().clearOverrides();
        ImageCache::shared().clearMemory();
        ImageCache::shared().clearDisk();
        ImageCache::shared().setDiskDirectory(ImageCache::defaultDiskDirectory());
        Screen::mainScreen().setSystemVersion("7.0");
    }

    // Writes shop.json with these star groups (the server's "stars": index, names with photos)
    // and one frame with goods id "G100", writes every photo it names as a picture of its own
    // colour and size, and starts the server.
    void startShop(const Json& stars)
    {
        Json shop = {
            { "categories",
                Json::array({ { { "title", "测试" },
                    { "frames",
                        Json::array({ { { "picture", "glass/g100.png" }, { "price", "100" }, { "bn", "T-100" },
                            { "goodsid", "G100" }, { "taobao_url", "" }, { "web_url", "" } } }) } } }) },
            { "stars", stars },
            { "small_glass", Json::object() },
            { "share_content", "" },
            { "face_key", "" },
        };
        writeFile(m_folder / "shop.json", shop.dump());
        writeFile(m_folder / ShopData::kPublicFolder / "glass/g100.png", solidPicture(4, 4, { 0, 0, 0, 255 }).encodePNG());
        writeFile(m_folder / "product_template.html",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{{bn}}</title></head>"
            "<body style=\"margin:0;background:#00ff00\"><p id=\"goods\">{{goodsid}}</p></body></html>");
        int count = 0;
        for (const auto& group : stars)
            for (const auto& star : group["names"])
                for (const auto& path : star["photos"]) {
                    Photo photo { path.get<std::string>(), photoPicture(count++) };
                    writeFile(m_folder / ShopData::kPublicFolder / photo.path, photo.picture.encodePNG());
                    photos.push_back(photo);
                }
        ASSERT_GT(m_server.start(), 0) << m_server.error();
        Settings::shared().setOverride("shop_base_url", m_server.baseURL());
        Settings::shared().setOverride("shop_domain", "127.0.0.1:" + std::to_string(m_server.port()));
    }

    // The n-th photo: a size and colour of its own, so that each can be told apart.
    static Picture photoPicture(int n)
    {
        const auto step = static_cast<std::uint8_t>(40 * (n % 6));
        return solidPicture(60 + 10 * n, 40 + 5 * n, { static_cast<std::uint8_t>(200 - step), step, 90, 255 });
    }

    // Waits until no shop request and no picture download is left running.
    virtual void drain()
    {
        const auto http = LogicManager::getSingleton()->getStarsManager()->httpRequest();
        EXPECT_TRUE(waitFor([&] {
            const auto& queue = http->queue(); // made with the first request
            return (!queue || queue->operationCount() == 0) && ImageDownloader::shared().pendingDownloadCount() == 0;
        })) << "requests or downloads left running";
        RunLoop::main().runPending();
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = 10)
    {
        return RunLoop::main().runUntil(condition, seconds);
    }

    [[nodiscard]] std::vector<std::shared_ptr<ProgressOverlay>> windowOverlays() const
    {
        return ProgressOverlay::allOverlays(*window);
    }

    // The toasts shown in `view`.
    static std::vector<std::shared_ptr<Toast>> toastsIn(const View& view)
    {
        std::vector<std::shared_ptr<Toast>> found;
        for (const auto& child : view.subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(child))
                found.push_back(toast);
        return found;
    }

    static bool samePixels(const std::optional<Picture>& a, const std::optional<Picture>& b)
    {
        return a && b && a->size() == b->size() && a->pixels().rgba == b->pixels().rgba;
    }

    TempDir m_temp;
    std::filesystem::path m_folder = m_temp / "shop";
    ShopServer m_server { m_folder };
    std::vector<Photo> photos;

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<PhotoTaker> tryOn;
    std::shared_ptr<NavigationController> navigation;
};
