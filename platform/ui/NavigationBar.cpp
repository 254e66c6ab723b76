/*
 * Draws a navigation bar: a background view, with a hairline on its bottom edge, that can reach
 * above the bar, plus the views of the current navigation item placed at the left, at the right
 * and in the centre. setTopItem installs a change handler on the item that only marks the bar for
 * layout, so all placement happens in layoutSubviews. That pass places the background, lets
 * syncViews add and remove subviews to match the item, then computes frames. m_shown remembers
 * which views the bar added, so later passes remove only those.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace {

// The default fill; colourBackground falls back to it whenever m_tintColor is empty.
const Color kLightBackground = Color::white(0.97, 0.98);
const Color kHairlineColor = Color::white(0, 0.3);
// The hairline's thickness in points. placeBackground puts it on the last 0.5 points of the
// background's height.
constexpr double kHairlineHeight = 0.5;

} // namespace

// Builds the pieces but does not add m_background to the bar, which create() does. The background
// and hairline ignore touches, so hit tests skip them and the extension above the bar takes no
// touches.
NavigationBar::NavigationBar(Rect frame)
    : View(frame)
    , m_background(View::create())
    , m_hairline(View::create())
    , m_titleLabel(Label::create())
{
    m_background->setUserInteractionEnabled(false);
    m_hairline->setUserInteractionEnabled(false);
    m_hairline->setBackgroundColor(kHairlineColor);
    m_background->addSubview(m_hairline);
    // Sizes the background for the frame given now; every layout pass repeats this, so later
    // bounds changes are followed.
    placeBackground();
    colourBackground();
    m_titleLabel->setFont(Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
}

std::shared_ptr<NavigationBar> NavigationBar::create(Rect frame)
{
    auto bar = std::make_shared<NavigationBar>(frame);
    // A view takes subviews only once a shared pointer owns it.
    bar->addSubview(bar->m_background);
    return bar;
}

double NavigationBar::edgeMargin()
{
    return Screen::mainScreen().isSevenOrLater() ? 16 : 5;
}

// Detaches a replaced item's handler so it no longer lays out this bar. The new handler holds the
// bar weakly because the bar holds the item, so a strong capture would form a cycle that keeps
// both alive.
void NavigationBar::setTopItem(std::shared_ptr<NavigationItem> item)
{
    if (m_item && m_item != item)
        m_item->setChangeHandler({});
    m_item = std::move(item);
    if (m_item) {
        std::weak_ptr<View> weakSelf = weak_from_this();
        m_item->setChangeHandler([weakSelf] {
            if (auto self = weakSelf.lock())
                self->setNeedsLayout();
        });
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::setTintColor(std::optional<Color> color)
{
    m_tintColor = color;
    colourBackground();
}

// Negative extensions clamp to 0, and an unchanged value returns early so no frames are reset.
void NavigationBar::setBackgroundExtension(double points)
{
    points = std::max(0.0, points);
    if (points == m_backgroundExtension)
        return;
    m_backgroundExtension = points;
    placeBackground();
}

// Example: bounds (0, 0, 320, 44) with an extension of 20 give a background of (0, -20, 320, 64)
// and a hairline at y 63.5 within it. The hairline therefore stays on the bar's bottom edge
// however far the background reaches up.
void NavigationBar::placeBackground()
{
    const Rect area = bounds();
    const double height = area.height() + m_backgroundExtension;
    m_background->setFrame(Rect::make(area.minX(), area.minY() - m_backgroundExtension, area.width(), height));
    m_hairline->setFrame(Rect::make(0, height - kHairlineHeight, area.width(), kHairlineHeight));
}

// A set tint replaces the light fill outright; the hairline keeps its own colour on top of it.
void NavigationBar::colourBackground()
{
    m_background->setBackgroundColor(m_tintColor.value_or(kLightBackground));
}

// Wanted views are the custom views of non-spacer items on both sides, then the title view, or
// else the shared label when the title text is non-empty. A view shown last time but no longer
// wanted is removed only if it is still this bar's subview, which leaves alone one since moved
// elsewhere.
void NavigationBar::syncViews()
{
    std::vector<std::shared_ptr<View>> wanted;
    if (m_item) {
        for (const auto* items : {&m_item->leftBarButtonItems(), &m_item->rightBarButtonItems()}) {
            for (const auto& item : *items) {
                if (item && !item->isFixedSpace() && item->customView())
                    wanted.push_back(item->customView());
            }
        }
        if (auto titleView = m_item->titleView())
            wanted.push_back(titleView);
        else if (!m_item->title().empty())
            wanted.push_back(m_titleLabel);
    }
    for (const auto& view : m_shown) {
        if (std::find(wanted.begin(), wanted.end(), view) == wanted.end() && view->superview().get() == this)
            view->removeFromSuperview();
    }
    for (const auto& view : wanted) {
        if (view->superview().get() != this)
            addSubview(view);
    }
    // Kept so the next pass knows which views it put in the bar.
    m_shown = std::move(wanted);
}

void NavigationBar::layoutSubviews()
{
    placeBackground();
    syncViews();
    // With no item, syncViews has already removed every shown view, so there is nothing to place.
    if (!m_item)
        return;
    const Rect area = bounds();
    const double margin = edgeMargin();
    // Gives the y that centres a view vertically; for example, a 30-point view in a 44-point bar
    // gets y 7.
    auto centreY = [&](double height) { return area.minY() + (area.height() - height) / 2; };

    // Left items run rightwards from the left margin.
    double left = area.minX() + margin;
    // leftEnd starts at the bar's left edge, so with no left views the title only has to clear
    // kItemSpacing from that edge.
    double leftEnd = area.minX();
    for (const auto& item : m_item->leftBarButtonItems()) {
        if (!item)
            continue;
        if (item->isFixedSpace()) {
            left += item->width();
            continue;
        }
        if (const auto& view = item->customView()) {
            // Each custom view keeps its size and only its origin changes. Example: with a margin
            // of 16, a 50-wide view goes to x 16 and the next starts at 16 + 50 + 8 = 74.
            const Size size = view->frame().size;
            view->setFrame(Rect::make(left, centreY(size.height), size.width, size.height));
            left += size.width + kItemSpacing;
            leftEnd = std::max(leftEnd, view->frame().maxX());
        }
    }
    // Right items run leftwards from the right margin, the first outermost.
    double right = area.maxX() - margin;
    // This mirrors the left pass. With width 320 and margin 16, a 40-wide first item lands at x
    // 264 and rightStart becomes 264.
    double rightStart = area.maxX();
    for (const auto& item : m_item->rightBarButtonItems()) {
        if (!item)
            continue;
        if (item->isFixedSpace()) {
            right -= item->width();
            continue;
        }
        if (const auto& view = item->customView()) {
            const Size size = view->frame().size;
            view->setFrame(Rect::make(right - size.width, centreY(size.height), size.width, size.height));
            right -= size.width + kItemSpacing;
            rightStart = std::min(rightStart, view->frame().minX());
        }
    }

    // The title sits in the middle of the bar, moved aside only as far as the items need.
    std::shared_ptr<View> title = m_item->titleView();
    Size size;
    if (title) {
        size = title->frame().size;
    } else if (!m_item->title().empty()) {
        m_titleLabel->setText(m_item->title());
        size = m_titleLabel->sizeThatFits({});
        // Only the label is narrowed, to the gap between the item rows less spacing on each side,
        // and never below zero. Example: leftEnd 66 and rightStart 264 allow 264 - 66 - 16 = 182.
        // A custom title view keeps its own width.
        size.width = std::min(size.width, std::max(0.0, rightStart - leftEnd - 2 * kItemSpacing));
        title = m_titleLabel;
    }
    if (!title)
        return;
    // The title is centred first, then pushed right to clear the left items, then left to clear
    // the right ones; when both cannot hold, the max lets the left limit win. Example: width 320
    // and a 100-wide title give x 110. With leftEnd 150, x becomes 158, and since 258 > 256, x =
    // max(158, 156) = 158.
    double x = area.midX() - size.width / 2;
    if (x < leftEnd + kItemSpacing)
        x = leftEnd + kItemSpacing;
    if (x + size.width > rightStart - kItemSpacing)
        x = std::max(leftEnd + kItemSpacing, rightStart - kItemSpacing - size.width);
    title->setFrame(Rect::make(x, centreY(size.height), size.width, size.height));
}
