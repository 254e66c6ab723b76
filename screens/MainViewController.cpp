/*
 * The home screen binds three buttons and four actions from its layout, styles the buttons once
 * the view loads, and drives two network round trips. The try-on button shows a progress overlay
 * and asks the stars manager for categories; a passing reply pushes the run's single try-on screen
 * with the reply's "category" value. The version check reads the running bundle version and
 * queries the store on a global queue, then returns to the main queue to remove the overlay and
 * show a toast or one of two tagged alerts. The update alert's second button presents the store's
 * product sheet, and its finish callback dismisses it.
 */
#include "screens/MainViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/packages/StoreProductViewController.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"
#include "services/StarsMabager.h"
#include "screens/SetupViewController.h"
#include "screens/StoreVersionCheck.h"
#include "screens/TryOnScreenSlot.h"
#include "screens/WebViewController.h"
#include "tryon/TryGlassViewController.h"

namespace {

// The category reply passes when its "success", in the platform's text form, reads "1".
bool passesSuccessTest(const Json& reply)
{
    // A reply that is not an object fails at once, before "success" is looked up.
    if (!reply.is_object())
        return false;
    const auto success = reply.find("success");
    // The test compares the value's text form, so it does not depend on the value's JSON type,
    // only on its text; a missing "success" fails.
    return success != reply.end() && JsonText::describe(*success) == "1";
}

// Builds an outlet setter that stores the loaded view in `field`, cast to Target; a view of any
// other type stores null. The setter keeps a reference to the field, so it is usable only while
// the controller that owns the field lives.
template <typename Target>
std::function<void(std::shared_ptr<View>)> outlet(std::shared_ptr<Target>& field)
{
    return [&field](std::shared_ptr<View> view) { field = std::dynamic_pointer_cast<Target>(std::move(view)); };
}

} // namespace

MainViewController::MainViewController()
    : ViewController("MainViewController")
{
    // Each field stays null until the layout fills its outlet; initView skips null buttons for the
    // corner styling.
    registerOutlet("aboutBtn", outlet(m_aboutBtn));
    registerOutlet("zhaomuBtn", outlet(m_zhaomuBtn));
    registerOutlet("boyBtn", outlet(m_boyBtn));
    // The handlers run only while the controller lives, so `this` is safe in them.
    registerAction("boyBtnDown", [this](Control&) { boyBtnDown(); });
    registerAction("goToUs", [this](Control&) { goToUs(); });
    registerAction("aboutBtnDown", [this](Control&) { aboutBtnDown(); });
    registerAction("versionCheck", [this](Control&) { versionCheck(); });
}

std::shared_ptr<MainViewController> MainViewController::create()
{
    return std::make_shared<MainViewController>();
}

void MainViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Styling needs the outlet buttons, so it follows the base class's load step.
    initView();
}

void MainViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // This runs on every appearance, not only the first, so returning from a pushed screen finds
    // the bar hidden again.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void MainViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    WebView::prepareEngine();
}

void MainViewController::initView()
{
    // The version compares as a number: on 6.1, for example, the whole block is skipped and only
    // the try-on button's border below is applied.
    if (Screen::mainScreen().systemVersionNumber() >= 7.0) {
        for (const auto& button : { m_aboutBtn, m_zhaomuBtn }) {
            if (!button)
                continue;
            button->setCornerRadius(5);
            button->setBackgroundColor(Color::whiteColor());
        }
        KQUtil::setBorderforView(m_aboutBtn);
        KQUtil::setBorderforView(m_zhaomuBtn);
    }
    KQUtil::setBorderforView(m_boyBtn);
}

void MainViewController::boyBtnDown()
{
    initRequest();
}

void MainViewController::initRequest()
{
    auto self = sharedFromThis<MainViewController>();
    // The overlay has no text, and its delegate is held weakly, so the overlay does not keep the
    // screen alive.
    KQUtil::addProgressHUBInView(view(), std::nullopt, std::weak_ptr<ProgressOverlayDelegate>(self));
    // Each callback keeps the home screen until it has run.
    LogicManager::getSingleton()->getStarsManager()->getCategorySuccess(
        [self](const Json& reply) { self->categoryArrived(reply); },
        [self] {
            // The failure path removes the overlay before the toast, so the overlay never stays up
            // after a failed request.
            KQUtil::removeProgressHUB(self->view());
            KQUtil::toast(kConnectFailedText, self->view());
        });
}

void MainViewController::categoryArrived(const Json& reply)
{
    // The overlay goes first on every path, whether the reply passes or not.
    KQUtil::removeProgressHUB(view());
    if (!passesSuccessTest(reply)) {
        KQUtil::toast(kBadReplyKey, view());
        return;
    }
    // Repeated taps get the same try-on screen back from the slot, and each tap hands it the fresh
    // category list.
    auto screen = TryOnScreenSlot::fill();
    const auto category = reply.find("category");
    // A missing "category" key still calls setHostArr, with a null value instead of an array.
    screen->setHostArr(category != reply.end() ? *category : Json());
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, false);
}

void MainViewController::goToUs()
{
    auto page = WebViewController::create();
    // Page 0 is the join-us entry of the web page's table.
    page->setNum(kJoinUsPage);
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

void MainViewController::aboutBtnDown()
{
    if (auto navigation = navigationController())
        navigation->pushViewController(SetupViewController::create(), true);
}

void MainViewController::versionCheck()
{
    auto self = sharedFromThis<MainViewController>();
    KQUtil::addProgressHUBInView(view(), std::string(kCheckingText), std::weak_ptr<ProgressOverlayDelegate>(self));
    // The identifier is read here on the main thread and captured by value for the background
    // work.
    const std::string identifier = Settings::shared().storeIdentifier();
    // The work keeps the home screen until it ends; every change of the screen happens on the main queue.
    Dispatch::toGlobal([self, identifier] {
        // A missing bundle version becomes an empty string, which compares equal only to an empty
        // store version.
        const std::string running = Bundle::main().infoValue("CFBundleVersion").value_or(std::string());
        // fetch blocks this thread until the store answers, which is why it runs on the global
        // queue.
        StoreLookupReply reply = StoreVersionCheck::fetch(identifier);
        Dispatch::toMain([self, running, reply = std::move(reply)] { self->versionArrived(reply, running); });
    });
}

void MainViewController::versionArrived(const StoreLookupReply& reply, const std::string& runningVersion)
{
    KQUtil::removeProgressHUB(view());
    // A connection error takes precedence: its description is toasted and no alert is shown.
    if (reply.errorDescription) {
        KQUtil::toast(*reply.errorDescription, view());
        return;
    }
    const auto delegate = std::weak_ptr<AlertViewDelegate>(sharedFromThis<MainViewController>());
    std::shared_ptr<AlertView> alert;
    // With results [{"version":"2.1"}], a running "2.1" gets the up-to-date alert with its single
    // "确定" button, and a running "2.0" gets the update offer with "关闭" and "更新".
    switch (StoreVersionCheck::judge(reply.results, runningVersion)) {
    case StoreVersionCheck::Verdict::CheckFailed:
        KQUtil::toast(kCheckFailedText, view());
        return;
    case StoreVersionCheck::Verdict::UpToDate:
        alert = AlertView::create(kAlertTitle, kNewestMessage, delegate, std::string("确定"));
        alert->setTag(kNewestAlertTag);
        break;
    case StoreVersionCheck::Verdict::UpdateOffered:
        alert = AlertView::create(kAlertTitle, kUpdateMessage, delegate, std::string("关闭"), { "更新" });
        alert->setTag(kUpdateAlertTag);
        break;
    }
    // Each verdict either returns or sets the alert, so the alert is non-null here.
    alert->show();
}

void MainViewController::clickedButtonAtIndex(AlertView& alertView, int buttonIndex)
{
    // Only the update offer's button at index 1, "更新", opens the sheet; the close button and the
    // up-to-date alert do nothing.
    if (alertView.tag() == kUpdateAlertTag && buttonIndex == 1)
        openProductSheet();
}

void MainViewController::openProductSheet()
{
    auto sheet = StoreProductViewController::create();
    sheet->setDelegate(std::weak_ptr<StoreProductViewControllerDelegate>(sharedFromThis<MainViewController>()));
    // The sheet asks for the same store identifier that the version check looks up.
    sheet->loadProductWithParameters(
        Json { { StoreProductViewController::kParameterITunesItemIdentifier, Settings::shared().storeIdentifier() } });
    // Shown at once; the sheet fills itself when the load ends.
    presentViewController(sheet, true);
}

void MainViewController::productViewControllerDidFinish(StoreProductViewController&)
{
    // This dismisses what the home screen presented, which here is the product sheet.
    dismissViewController(true);
}
