/*
 * The first-launch guide builds a paging scroll view of four pictures, each 768 by 1004 and one
 * page width apart, with a finish button on the last page. A separate page indicator is added over
 * it and later found again by its tag 101. The controller is the scroll view's delegate, so when a
 * swipe settles it moves the indicator to the page under the offset. The finish button clears the
 * first-launch flag on disk and presents the home screen in a new navigation stack.
 */
#include "screens/StartGuideViewController.h"

#include <cmath>
#include <string>
#include <typeinfo>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "screens/MainViewController.h"

StartGuideViewController::StartGuideViewController() = default;

std::shared_ptr<StartGuideViewController> StartGuideViewController::create()
{
    return std::make_shared<StartGuideViewController>();
}

void StartGuideViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_startScrollView = ScrollView::create({ 0, 0, 768, 1024 });
    m_startScrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(sharedFromThis<StartGuideViewController>()));
    // The content is 3072 by 1004: four pages of 768 side by side.
    m_startScrollView->setContentSize({ kPageWidth * kPageCount, kPageHeight });
    m_startScrollView->setPagingEnabled(true);
    m_startScrollView->setBounces(false);
    m_startScrollView->setShowsHorizontalScrollIndicator(false);
    m_startScrollView->setShowsVerticalScrollIndicator(false);

    // The finish button's action holds the controller weakly, so the button does not keep the
    // guide alive.
    std::weak_ptr<StartGuideViewController> weak = sharedFromThis<StartGuideViewController>();
    for (int number = 1; number <= kPageCount; ++number) {
        // A missing picture leaves its page empty.
        auto picture = ImageView::create(Picture::named("guide_0" + std::to_string(number) + ".png"));
        picture->setFrame({ 0, 0, kPageWidth, kPageHeight });
        // Each page is offset by its index times the page width; the fourth page starts at x =
        // 2304.
        auto page = View::create({ kPageWidth * (number - 1), 0, kPageWidth, kPageHeight });
        page->addSubview(picture);
        if (number == kPageCount) {
            auto finish = Button::create({ 370, 750, 210, 100 });
            finish->setBackgroundPicture(Picture::named("btn_login.png"), ControlState::Normal);
            finish->addTarget(
                [weak](Control&) {
                    if (auto self = weak.lock())
                        self->pushToMainView();
                },
                ControlEvent::TouchUpInside);
            page->addSubview(finish);
        }
        m_startScrollView->addSubview(page);
    }
    view()->addSubview(m_startScrollView);

    auto indicator = PageControl::create({ 0, 820, 768, 86 });
    indicator->setNumberOfPages(kPageCount);
    indicator->setTag(kPageControlTag);
    indicator->setCurrentPage(0);
    view()->addSubview(indicator);

    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void StartGuideViewController::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    // The type check is exact, so any subclass of ScrollView is ignored and only a plain
    // ScrollView moves the indicator.
    if (typeid(scrollView) != typeid(ScrollView))
        return;
    // The indicator is found by its tag rather than kept in a field; a view at that tag that is
    // not a PageControl changes nothing.
    auto indicator = std::dynamic_pointer_cast<PageControl>(view()->viewWithTag(kPageControlTag));
    if (!indicator)
        return;
    const double width = Screen::mainScreen().bounds().size.width;
    // An offset of 1536 on a 768-wide screen gives page 2; trunc rounds partial offsets down, so
    // 1535 gives page 1.
    indicator->setCurrentPage(static_cast<int>(std::trunc(m_startScrollView->contentOffset().x / width)));
}

void StartGuideViewController::pushToMainView()
{
    auto& defaults = UserDefaults::standard();
    defaults.setBool(false, kFirstLaunchKey);
    // The cleared flag is flushed at once, before the home screen is presented.
    defaults.synchronize();

    auto stack = NavigationController::create(MainViewController::create());
    stack->setNavigationBarHidden(true, false);
    // The stack is presented over the guide rather than pushed, so the guide stays beneath it.
    presentViewController(stack, true);
}
