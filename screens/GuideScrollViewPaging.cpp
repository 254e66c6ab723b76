/*
 * A paging scroll view that lays pages side by side, each one frame wide, and keeps a page
 * indicator in its superview in step with the scroll position. The view is its own scroll
 * delegate. Scroll events update the current page, except while a scroll it started itself is
 * running. That guard is set by scrollToPage() and cleared when the user starts dragging or
 * deceleration ends.
 */
#include "screens/GuideScrollViewPaging.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PageControl.h"

GuideScrollViewPaging::GuideScrollViewPaging(Rect frame)
    : ScrollView(frame)
    , m_pageControl(PageControl::create())
{
    setBackgroundColor(Color::clear());
    setPagingEnabled(true);
    setBounces(false);
}

std::shared_ptr<GuideScrollViewPaging> GuideScrollViewPaging::create(Rect frame)
{
    auto view = std::make_shared<GuideScrollViewPaging>(frame);
    // Must run after construction, because sharedFromThis needs the object to be owned by a
    // shared_ptr.
    view->becomeOwnDelegate();
    return view;
}

std::shared_ptr<GuideScrollViewPaging> GuideScrollViewPaging::create(Rect frame,
    std::vector<std::shared_ptr<View>> pages)
{
    auto view = create(frame);
    view->addPages(std::move(pages));
    return view;
}

void GuideScrollViewPaging::becomeOwnDelegate()
{
    setDelegate(std::weak_ptr<ScrollViewDelegate>(sharedFromThis<GuideScrollViewPaging>()));
}

void GuideScrollViewPaging::addPages(std::vector<std::shared_ptr<View>> pages)
{
    m_pages = std::move(pages);
    const Size size = frame().size;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // For example, with a width of 320 and three pages, the pages start at x 0, 320 and 640,
        // and the content is 960 wide.
        m_pages[i]->setFrame({ static_cast<double>(i) * size.width, 0, size.width, size.height });
        addSubview(m_pages[i]);
    }
    setContentSize({ static_cast<double>(m_pages.size()) * size.width, size.height });
}

void GuideScrollViewPaging::setHasPageControl(bool hasPageControl)
{
    m_hasPageControl = hasPageControl;
    const auto parent = superview();
    if (!hasPageControl) {
        if (parent && m_pageControl->superview() == parent)
            m_pageControl->removeFromSuperview();
        return;
    }
    const int count = static_cast<int>(m_pages.size());
    m_pageControl->setNumberOfPages(count);
    m_pageControl->setCurrentPage(0);
    const Rect own = frame();
    // Integer division halves dotsWidth, so an odd width rounds down.
    const int dotsWidth = static_cast<int>(kDotWidth) * count;
    const double x = std::trunc(own.size.width / 2) - dotsWidth / 2;
    // The page control sits kPageControlGap below this view, in superview coordinates.
    const double y = std::trunc(own.origin.y + own.size.height + kPageControlGap);
    m_pageControl->setFrame({ x, y, static_cast<double>(dotsWidth), kPageControlHeight });
    std::weak_ptr<GuideScrollViewPaging> weak = sharedFromThis<GuideScrollViewPaging>();
    m_pageControl->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                self->changePage();
        },
        ControlEvent::ValueChanged);
    setPageControlOtherPagesColor(Color::rgb(1, 1, 0));
    setPageControlCurrentPageColor(Color::rgb(1, 0, 0));
    // The view is expected to sit in a superview by now; without one there is nowhere to show it.
    if (parent)
        parent->addSubview(m_pageControl);
}

void GuideScrollViewPaging::setPageControlCurrentPageColor(Color color)
{
    m_pageControlCurrentPageColor = color;
    m_pageControl->setCurrentPageIndicatorTintColor(color);
}

void GuideScrollViewPaging::setPageControlOtherPagesColor(Color color)
{
    m_pageControlOtherPagesColor = color;
    m_pageControl->setPageIndicatorTintColor(color);
}

void GuideScrollViewPaging::changePage()
{
    scrollToPage(m_currentPage);
}

void GuideScrollViewPaging::changeMyPage(int page)
{
    scrollToPage(page);
}

void GuideScrollViewPaging::scrollToPage(int page)
{
    const Size size = frame().size;
    // This blocks page updates from the scroll events of this animated scroll until dragging or
    // deceleration clears it.
    m_pageControlBeingUsed = true;
    scrollRectToVisible({ size.width * page, 0, size.width, size.height }, true);
}

void GuideScrollViewPaging::scrollViewDidScroll(ScrollView&)
{
    if (m_pageControlBeingUsed)
        return;
    const double width = frame().size.width;
    if (width <= 0)
        return;
    // This rounds to the nearest page. With a width of 320, x=470 gives floor(0.97) + 1 = 1, x=500
    // gives 2, and x=0 gives floor(-0.5) + 1 = 0.
    m_currentPage = static_cast<int>(std::floor((contentOffset().x - width / 2) / width)) + 1;
    m_pageControl->setCurrentPage(m_currentPage);
}

void GuideScrollViewPaging::scrollViewWillBeginDragging(ScrollView&)
{
    m_pageControlBeingUsed = false;
}

void GuideScrollViewPaging::scrollViewDidEndDecelerating(ScrollView&)
{
    m_pageControlBeingUsed = false;
}
