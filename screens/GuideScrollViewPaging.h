#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

class PageControl;

// A paging scroll view of side-by-side pages, its own scroll delegate, that tracks the page whose
// middle is nearest and can show a page control centred 5 points under itself (in its superview).
// Tracking pauses after a page change the view starts itself, until the next drag or deceleration.
class GuideScrollViewPaging : public ScrollView, public ScrollViewDelegate {
public:
    static constexpr double kDotWidth = 7;
    static constexpr double kPageControlHeight = 36;
    static constexpr double kPageControlGap = 5;

    explicit GuideScrollViewPaging(Rect frame = {});
    static std::shared_ptr<GuideScrollViewPaging> create(Rect frame);
    static std::shared_ptr<GuideScrollViewPaging> create(Rect frame, std::vector<std::shared_ptr<View>> pages);

    // Lays the pages out one frame width apart and sizes the content to hold them.
    void addPages(std::vector<std::shared_ptr<View>> pages);

    [[nodiscard]] bool hasPageControl() const { return m_hasPageControl; }
    // Shows the page control under the view (which must already have a superview), or removes it.
    void setHasPageControl(bool hasPageControl);

    [[nodiscard]] Color pageControlCurrentPageColor() const { return m_pageControlCurrentPageColor; }
    void setPageControlCurrentPageColor(Color color);
    [[nodiscard]] Color pageControlOtherPagesColor() const { return m_pageControlOtherPagesColor; }
    void setPageControlOtherPagesColor(Color color);

    [[nodiscard]] int currentPage() const { return m_currentPage; }
    // Stores the value only; nothing scrolls.
    void setCurrentPage(int page) { m_currentPage = page; }

    [[nodiscard]] bool pageControlBeingUsed() const { return m_pageControlBeingUsed; }
    [[nodiscard]] const std::vector<std::shared_ptr<View>>& pages() const { return m_pages; }
    [[nodiscard]] std::shared_ptr<PageControl> pageControl() const { return m_pageControl; }

    // The page control's value-changed action: scrolls to the view's own current page.
    void changePage();
    void changeMyPage(int page);

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

private:
    void becomeOwnDelegate();
    void scrollToPage(int page);

    bool m_pageControlBeingUsed = false;
    std::vector<std::shared_ptr<View>> m_pages;
    std::shared_ptr<PageControl> m_pageControl;
    bool m_hasPageControl = false;
    int m_currentPage = 0;
    Color m_pageControlCurrentPageColor;
    Color m_pageControlOtherPagesColor;
};
