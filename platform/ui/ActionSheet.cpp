/*
 * Shows a box of titled buttons over a whole window, either centred on a view or placed beside a
 * rectangle. present() builds the box and its buttons anew each time, sizes and clamps the box
 * into the window, then adds the sheet itself as a dimmed full-window view and records it in a
 * process-wide weak slot, so that only one sheet is visible at a time. A button's touch-up, or a
 * touch that begins and ends outside the box, goes through pressed(), which tells the delegate the
 * index and then dismisses. Dismissal removes the sheet and drops the box and buttons, while the
 * titles stay.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace {

const Color kButtonTitleColor = Color::rgb255(0, 122, 255);
const Color kDestructiveColor = Color::rgb255(255, 59, 48);
const Color kSeparatorColor = Color::white(0.8);
// How far the box keeps from the window's edges and from its anchor.
constexpr double kGap = 8;

// A weak slot, so it never keeps a sheet alive; dismissal does not clear it, which is why
// visibleSheet() also checks m_visible.
std::weak_ptr<ActionSheet>& shown()
{
    static std::weak_ptr<ActionSheet> sheet;
    return sheet;
}

}

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate)
    : m_title(std::move(title))
    , m_delegate(std::move(delegate))
{
    setBackgroundColor(Color::white(0, 0.15));
}

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
    std::weak_ptr<ActionSheetDelegate> delegate)
{
    return std::make_shared<ActionSheet>(std::move(title), std::move(delegate));
}

int ActionSheet::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    // The index is the title's position: the first title added gets 0, the next 1.
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttonTitles[index];
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const
{
    // Buttons exist only while the sheet is shown, so this returns null before present() and after
    // dismissal.
    if (!m_visible || index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[index];
}

std::shared_ptr<ActionSheet> ActionSheet::visibleSheet()
{
    auto sheet = shown().lock();
    return sheet && sheet->m_visible ? sheet : nullptr;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    // Without the beside option, the box is centred on the view's whole bounds, in window
    // coordinates.
    present(view, view->convertRectToView(view->bounds(), nullptr), false);
}

void ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool)
{
    if (!view)
        return;
    present(view, view->convertRectToView(rect, nullptr), true);
}

void ActionSheet::present(const std::shared_ptr<View>& view, const Rect& anchor, bool beside)
{
    auto window = view->window();
    // A view outside any window falls back to the key window.
    if (!window)
        window = Application::shared().keyWindow();
    // Presenting a sheet that is already visible does nothing, so its box is never built twice.
    if (!window || m_visible) {
        if (!window)
            Log::write("action sheet shown without a window");
        return;
    }
    // The other sheet is closed without a report to its delegate, because only pressed() reports.
    if (auto other = visibleSheet(); other && other.get() != this)
        other->dismissWithClickedButtonIndex(other->cancelButtonIndex(), false);

    m_box = View::create();
    m_box->setBackgroundColor(Color::white(0.97));
    m_box->setCornerRadius(7);
    m_box->setClipsToBounds(true);
    double y = 0;
    if (m_title && !m_title->empty()) {
        auto label = Label::create(Rect::make(12, 0, kBoxWidth - 24, kRowHeight), *m_title);
        label->setFont(Font::systemFont(13));
        label->setTextColor(Color::white(0.45));
        label->setTextAlignment(TextAlignment::Center);
        m_box->addSubview(label);
        y += kRowHeight;
    }
    std::weak_ptr<ActionSheet> weakSelf = weakFromThis<ActionSheet>();
    m_buttons.clear();
    for (int index = 0; index < numberOfButtons(); ++index) {
        // The half point on each side places the side borders outside the box, where its clipping
        // cuts them off, leaving the top and bottom lines as separators.
        auto button = Button::create(Rect::make(-0.5, y, kBoxWidth + 1, kRowHeight));
        button->setTitle(m_buttonTitles[index], ControlState::Normal);
        const Color color = index == m_destructiveButtonIndex ? kDestructiveColor : kButtonTitleColor;
        button->setTitleColor(color, ControlState::Normal);
        button->setTitleColor(color.withAlpha(0.4), ControlState::Highlighted);
        button->titleLabel()->setFont(index == m_cancelButtonIndex ? Font::boldSystemFont(19) : Font::systemFont(19));
        button->setBorderColor(kSeparatorColor);
        button->setBorderWidth(0.5);
        button->addTarget(
            [weakSelf, index](Control&) {
                if (auto self = weakSelf.lock())
                    self->pressed(index);
            },
            ControlEvent::TouchUpInside);
        m_box->addSubview(button);
        m_buttons.push_back(button);
        y += kRowHeight;
    }

    const Rect area = window->bounds();
    const double height = y;
    double boxX = anchor.midX() - kBoxWidth / 2;
    double boxY = anchor.midY() - height / 2;
    if (beside) {
        // The box goes below the anchor if it fits, else above it, else it stays centred. For
        // example, a window 600 high, an anchor whose bottom is at 500 and a box 176 high give 684
        // > 592, so the box is tried above.
        if (anchor.maxY() + kGap + height <= area.maxY() - kGap)
            boxY = anchor.maxY() + kGap;
        else if (anchor.minY() - kGap - height >= area.minY() + kGap)
            boxY = anchor.minY() - kGap - height;
    }
    // The max() keeps the upper bound at least the lower one, as std::clamp requires, so a box
    // wider than the window pins to the left gap.
    boxX = std::clamp(boxX, area.minX() + kGap, std::max(area.minX() + kGap, area.maxX() - kGap - kBoxWidth));
    boxY = std::clamp(boxY, area.minY() + kGap, std::max(area.minY() + kGap, area.maxY() - kGap - height));
    m_box->setFrame(Rect::make(boxX, boxY, kBoxWidth, height));

    // The sheet spans the window so it dims what lies behind it and receives touches that land
    // outside the box.
    setFrame(area);
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    addSubview(m_box);
    window->addSubview(shared_from_this());
    m_visible = true;
    shown() = sharedFromThis<ActionSheet>();
}

void ActionSheet::touchesBegan(const TouchSet& touches)
{
    // Touches on the box that no button keeps come up here too; only those that began outside it
    // cancel.
    m_touchOutside = !touches.empty() && m_box && !m_box->frame().contains(touches.front()->locationInView(this));
}

void ActionSheet::touchesEnded(const TouchSet& touches)
{
    if (!m_touchOutside)
        return;
    m_touchOutside = false;
    pressed(m_cancelButtonIndex);
}

void ActionSheet::pressed(int index)
{
    if (!m_visible)
        return;
    // Keeps the sheet alive through the delegate call and the dismissal, even if the delegate
    // drops its last owner.
    auto self = sharedFromThis<ActionSheet>();
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, false);
}

void ActionSheet::dismissWithClickedButtonIndex(int, bool)
{
    if (!m_visible)
        return;
    // removeFromSuperview() drops the window's reference, which may be the last one.
    auto self = shared_from_this();
    m_visible = false;
    removeFromSuperview();
    if (m_box)
        m_box->removeFromSuperview();
    m_box.reset();
    m_buttons.clear();
}
