/*
 * Builds the left back button of a navigation bar and pops a screen's stack. install wraps a
 * picture button in a bar item and places a fixed-width spacer before it. pop runs separately,
 * through the callback the screen passes in.
 */
#include "catalogue/BackButtonBuilder.h"

#include "platform/graphics/Picture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

double BackButtonBuilder::fixedSpaceWidth()
{
    return Screen::mainScreen().systemVersionNumber() >= 7.0 ? -15 : 0;
}

std::shared_ptr<Button> BackButtonBuilder::install(ViewController& screen, std::function<void()> popview)
{
    auto button = Button::create(buttonFrame());
    button->setBackgroundPicture(Picture::named("backbt"), ControlState::Normal);
    button->setBackgroundPicture(Picture::named("backbt_down"), ControlState::Highlighted);
    // An empty popview leaves the tap with no effect.
    button->addTarget(
        [popview = std::move(popview)](Control&) {
            if (popview)
                popview();
        },
        ControlEvent::TouchUpInside);

    auto backItem = BarButtonItem::create(button);
    auto space = BarButtonItem::fixedSpace(fixedSpaceWidth());
    // The spacer comes first, so its width shifts the button that follows it.
    screen.navigationItem()->setLeftBarButtonItems({ space, backItem });
    return button;
}

void BackButtonBuilder::pop(const ViewController& screen)
{
    // A screen outside any navigation controller is left as it is.
    if (auto navigation = screen.navigationController())
        navigation->popViewController(true);
}
