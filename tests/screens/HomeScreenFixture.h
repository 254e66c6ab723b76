/*
 * Fixture for the home screen. It serves the shop's category call from a loopback server and
 * points the app at it through a settings override, then shows the home screen as the root of a
 * navigation stack. Each category request blocks on `gate` inside the server handler, so a test
 * sees the progress overlay while the request is held and decides when the reply goes out. The
 * reply body and status live behind a mutex, because the handler reads them on the server's thread
 * while the test writes them.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/packages/ImageDownloader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "screens/MainViewController.h"
#include "services/HttpRequest.h"
#include "services/LogicManager.h"
#include "services/StarsMabager.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"

// The home screen as the root of its stack in the key window, against a loopback shop whose
// category reply the test sets; every request waits at `gate` until the test lets it through.
class HomeScreenTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Subclasses override systemVersion() to change the version before the home screen is
        // built, because the styling depends on it.
        Screen::mainScreen().setSystemVersion(systemVersion());
        m_shop.get("/return_cat\\.php", [this](const LoopbackRequest&, LoopbackReply& reply) {
            // Waiting here, before the reply is filled, lets a test check what is shown
            // mid-request and change the reply up to the moment of release.
            gate.arriveAndWait();
            std::lock_guard lock(m_mutex);
            reply.status = m_categoryStatus;
            reply.setContent(m_categoryBody, "application/json");
        });
        ASSERT_GT(m_shop.start(), 0);
        // The app's requests go to this server only because the base URL is overridden before the
        // home screen is created.
        Settings::shared().setOverride("shop_base_url", m_shop.url(""));
        home = MainViewController::create();
        stack = NavigationController::create(home);
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        // Opening the gate first lets any request still held in the handler finish. Otherwise the
        // queue wait below could never succeed.
        gate.open();
        if (auto sheet = ActionSheet::visibleSheet())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        advance(10);
        const auto queue = LogicManager::getSingleton()->getStarsManager()->httpRequest()->queue();
        // Teardown needs the request queue empty (or absent) and no image downloads pending, so
        // nothing can call back into a dismissed screen.
        EXPECT_TRUE(waitFor([&] {
            return (!queue || queue->operationCount() == 0) && ImageDownloader::shared().pendingDownloadCount() == 0;
        })) << "requests left running";
        RunLoop::main().runPending();
        stack->dismissViewController(false);
        ScreensTest::TearDown();
        // The server stops last, after the base teardown, so late requests still get an answer.
        m_shop.stop();
    }

    virtual std::string systemVersion() const { return "7.0"; }

    // Takes effect for the next reply the handler builds. The default status is 200.
    void answerCategories(std::string body, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_categoryBody = std::move(body);
        m_categoryStatus = status;
    }

    // Taps the try-on button and lets the reply through; true once the overlay is gone again.
    bool tapTryOnAndAnswer()
    {
        const int before = gate.arrived();
        tapOn(*home->boyBtn());
        // Returns false if no request reached the gate within the wait, so the tap never started a
        // request.
        if (!waitFor([&] { return gate.arrived() > before; }))
            return false;
        gate.release(1);
        return waitFor([&] { return overlayCount() == 0; });
    }

    Gate gate;
    std::shared_ptr<MainViewController> home;
    std::shared_ptr<NavigationController> stack;

private:
    std::mutex m_mutex;
    // The default reply is a success with two category titles.
    std::string m_categoryBody = R"({"success": 1, "category": ["全框", "半框"]})";
    int m_categoryStatus = 200;
    LoopbackServer m_shop;
};
