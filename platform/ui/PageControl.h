#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

// A row of dots, one per page, centred in the bounds; the current page's dot stands out. A tap
// left or right of the middle steps one page that way and sends ValueChanged.
class PageControl : public Control {
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotPitch = 16;

    explicit PageControl(Rect frame = {});
    static std::shared_ptr<PageControl> create(Rect frame = {});

    [[nodiscard]] int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    // Kept within 0 .. numberOfPages - 1.
    [[nodiscard]] int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    [[nodiscard]] Color pageIndicatorTintColor() const { return m_pageIndicatorTintColor; }
    void setPageIndicatorTintColor(Color color);
    [[nodiscard]] Color currentPageIndicatorTintColor() const { return m_currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(Color color);

    // The dot of `page`, in bounds coordinates.
    [[nodiscard]] Rect dotRect(int page) const;

    void touchesEnded(const TouchSet& touches) override;
    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawContent(Canvas& canvas) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    Color m_pageIndicatorTintColor = Color::white(1, 0.3);
    Color m_currentPageIndicatorTintColor = Color::whiteColor();
};
