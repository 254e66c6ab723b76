/*
 * Builds the back-button items for a navigation bar: a fixed spacer, then a picture button whose
 * touch-up-inside pops the navigation stack.
 */
#include "tryon/NewBackButton.h"

#include "platform/graphics/Picture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

double NewBackButton::fixedSpaceWidth()
{
    return Screen::mainScreen().isSevenOrLater() ? -15 : 0;
}

std::vector<std::shared_ptr<BarButtonItem>> NewBackButton::getNewBackButtons(
    const std::shared_ptr<NavigationController>& navigation)
{
    auto button = Button::create(kButtonFrame);
    button->setBackgroundPicture(Picture::named(kPictureName), ControlState::Normal);
    std::weak_ptr<NavigationController> weakNavigation = navigation;
    button->addTarget(
        [weakNavigation](Control&) {
            // If the navigation controller is gone by the time of the tap, the tap does nothing.
            if (auto strong = weakNavigation.lock())
                popview(*strong);
        },
        ControlEvent::TouchUpInside);
    // The spacer comes before the button so that its width shifts the button.
    return { BarButtonItem::fixedSpace(fixedSpaceWidth()), BarButtonItem::create(button) };
}

void NewBackButton::popview(NavigationController& navigation)
{
    navigation.popViewController(true);
}
