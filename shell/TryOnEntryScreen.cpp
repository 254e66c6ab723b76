/*
 * Builds the entry screen's view and turns its first appearance and each tap of its button into
 * one category fetch. enterTryOn puts a progress overlay on the view and asks the stars manager
 * for categories. Either callback removes the overlay: a reply goes on to takeCategories, and a
 * failure shows a toast. takeCategories checks the reply's success field, makes the try-on
 * controller once and reuses it after that, hands it the category list and pushes it on the
 * navigation stack without animation.
 */
#include "shell/TryOnEntryScreen.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"
#include "tryon/TryGlassViewController.h"

std::shared_ptr<TryOnEntryScreen> TryOnEntryScreen::create()
{
    return std::make_shared<TryOnEntryScreen>();
}

void TryOnEntryScreen::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    const Rect area = root->bounds();

    auto title = Label::create(Rect::make(0, area.midY() - 60, area.width(), 60), kTitle);
    title->setFont(Font::boldSystemFont(40));
    title->setTextAlignment(TextAlignment::Center);
    title->setAutoresizingMask(Autoresizing::FlexibleWidth);
    root->addSubview(title);

    auto button = Button::create(Rect::make(area.midX() - 100, area.midY() + 20, 200, 50));
    button->setTitle(kEnterTitle, ControlState::Normal);
    button->setTitleColor(Color::whiteColor(), ControlState::Normal);
    button->setTitleColor(Color::white(1, 0.5), ControlState::Highlighted);
    button->setBackgroundColor(Color::rgb(17 / 255.0, 121 / 255.0, 247 / 255.0, 0.9));
    button->setCornerRadius(8);
    // The button's action holds only a weak reference, so the button does not keep the screen
    // alive; a tap that arrives after the screen is gone does nothing.
    auto weakSelf = weakFromThis<TryOnEntryScreen>();
    button->addTarget(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->enterTryOn();
        },
        ControlEvent::TouchUpInside);
    root->addSubview(button);
}

void TryOnEntryScreen::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void TryOnEntryScreen::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // m_enteredOnce limits the automatic fetch to the first appearance; later appearances wait for
    // a tap of the button.
    if (!m_enteredOnce) {
        m_enteredOnce = true;
        enterTryOn();
    }
}

void TryOnEntryScreen::enterTryOn()
{
    // Both callbacks capture a strong pointer, so the screen lives until the fetch answers one way
    // or the other.
    auto self = sharedFromThis<TryOnEntryScreen>();
    KQUtil::addProgressHUBInView(view(), std::nullopt, std::weak_ptr<ProgressOverlayDelegate>(self));
    LogicManager::getSingleton()->getStarsManager()->getCategorySuccess(
        [self](const Json& reply) {
            KQUtil::removeProgressHUB(self->view());
            self->takeCategories(reply);
        },
        [self] {
            KQUtil::removeProgressHUB(self->view());
            KQUtil::toast(kConnectionFailed, self->view());
        });
}

void TryOnEntryScreen::takeCategories(const Json& reply)
{
    // A reply counts as good only when it is an object whose success value JsonText::describe
    // renders as "1"; a reply that is not an object, a missing field or any other value gives the
    // refusal toast and pushes nothing.
    const bool good = reply.is_object() && reply.contains("success") && JsonText::describe(reply["success"]) == "1";
    if (!good) {
        KQUtil::toast(kReplyRefused, view());
        return;
    }
    if (!m_tryOnScreen)
        m_tryOnScreen = TryGlassViewController::create();
    // A reply without a category field hands over a null Json.
    m_tryOnScreen->setHostArr(reply.contains("category") ? reply["category"] : Json());
    if (auto navigation = navigationController())
        navigation->pushViewController(m_tryOnScreen, false);
}
