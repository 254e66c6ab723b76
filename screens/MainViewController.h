#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/StoreProductViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

class Button;
struct StoreLookupReply;

// The home screen, from the layout file "MainViewController": the try-on button (category fetch,
// then the run's single try-on screen), the join-us page, the about panel and the store version
// check with its two alerts and the store's product sheet.
class MainViewController : public ViewController,
                           public ProgressOverlayDelegate,
                           public AlertViewDelegate,
                           public StoreProductViewControllerDelegate {
public:
    static constexpr int kUpdateAlertTag = 10000;
    static constexpr int kNewestAlertTag = 10001;
    static constexpr const char* kAlertTitle = "更新";
    static constexpr const char* kUpdateMessage = "有新的版本更新，是否前往更新？";
    static constexpr const char* kNewestMessage = "此版本为最新版本";
    static constexpr const char* kCheckingText = "版本检测中...";
    static constexpr const char* kCheckFailedText = "检测失败，请稍后再试";
    static constexpr const char* kConnectFailedText = "连网失败";
    static constexpr const char* kBadReplyKey = "webfail";
    // The information page that goToUs opens.
    static constexpr int kJoinUsPage = 0;

    MainViewController();
    static std::shared_ptr<MainViewController> create();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Once the home screen shows, the browser engine is readied for the pages it leads to (the
    // join-us page, the information pages, the product page), off the first frame's path.
    void viewDidAppear(bool animated) override;

    // Styles the three buttons: on 7.0 and later the two small ones get corners, white and a
    // border; the try-on button always gets the border.
    void initView();
    void boyBtnDown();
    // Fetches the category titles; a reply whose "success" reads "1" pushes the try-on screen.
    void initRequest();
    void goToUs();
    void aboutBtnDown();
    // Asks the store for the newest version off the main thread and answers with an alert or a toast.
    void versionCheck();

    // "更新" on the update offer opens the store's product sheet.
    void clickedButtonAtIndex(AlertView& alertView, int buttonIndex) override;
    // Dismisses the product sheet, animated.
    void productViewControllerDidFinish(StoreProductViewController& controller) override;

    [[nodiscard]] std::shared_ptr<Button> aboutBtn() const { return m_aboutBtn; }
    [[nodiscard]] std::shared_ptr<Button> zhaomuBtn() const { return m_zhaomuBtn; }
    [[nodiscard]] std::shared_ptr<Button> boyBtn() const { return m_boyBtn; }

private:
    void categoryArrived(const Json& reply);
    void versionArrived(const StoreLookupReply& reply, const std::string& runningVersion);
    void openProductSheet();

    std::shared_ptr<Button> m_aboutBtn;
    std::shared_ptr<Button> m_zhaomuBtn;
    std::shared_ptr<Button> m_boyBtn;
};
