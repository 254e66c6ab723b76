/*
 * Shows alerts one at a time through a process-wide queue whose front is the only alert that can
 * be up. show appends the alert and settleQueue presents the front once a key window exists; the
 * box, labels and buttons are built on first presentation and laid out in the middle of the dimmed
 * window. A button press tells the delegate, then close takes the alert out of the queue and, when
 * it was the front, settles the queue so the next alert comes up. visibleAlert and pendingCount
 * settle first, so an alert whose window is no longer key is dropped before they answer.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <deque>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kPadding = 16;
const Color kButtonTitleColor = Color::rgb255(0, 122, 255);
const Color kSeparatorColor = Color::white(0.8);

// The alert that is up first, then those waiting, in the order shown. Main thread only.
std::deque<std::shared_ptr<AlertView>>& queue()
{
    // Created on first use and holds shared pointers, so a queued alert stays alive even when the
    // caller keeps no reference.
    static std::deque<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    if (cancelButtonTitle) {
        // The cancel button takes index 0 and the other titles follow from 1.
        m_cancelButtonIndex = 0;
        m_buttonTitles.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles)
        m_buttonTitles.push_back(std::move(other));
    // The alert fills the window when presented, so this translucent background dims everything
    // behind the box; the resizing mask keeps it covering the window.
    setBackgroundColor(Color::white(0, 0.4));
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
    std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
        std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

int AlertView::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    // The index is the title's position: with a cancel title and one other button, the first added
    // button gets index 2.
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    // Out of range yields an empty title rather than failing.
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttonTitles[index];
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const
{
    // Buttons exist only once the alert has been built, and are handed out only while it is up.
    if (!m_visible || index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[index];
}

void AlertView::settleQueue()
{
    auto& alerts = queue();
    auto key = Application::shared().keyWindow();
    // An alert whose window has gone (or is no longer the key window) cannot be answered: it
    // leaves the queue so that the alerts behind it come up.
    while (!alerts.empty()) {
        auto front = alerts.front();
        // Stops at a front that has not been presented yet or that still sits in the key window;
        // for example, if alert A is up in window W and W is no longer key, A is dropped and B
        // behind it is looked at next.
        if (!front->m_visible || (front->window() && front->window() == key))
            break;
        alerts.pop_front();
        // Clearing the flag lets a dropped alert be shown again.
        front->m_queued = false;
        front->m_visible = false;
        front->removeFromSuperview();
    }
    // Without a key window the new front waits, and the next call that settles the queue tries
    // again.
    if (!alerts.empty() && !alerts.front()->m_visible && key)
        alerts.front()->present();
}

std::shared_ptr<AlertView> AlertView::visibleAlert()
{
    settleQueue();
    auto& alerts = queue();
    return !alerts.empty() && alerts.front()->m_visible ? alerts.front() : nullptr;
}

std::size_t AlertView::pendingCount()
{
    settleQueue();
    const auto& alerts = queue();
    // With one alert up and two behind it the size is 3 and the answer 2; when the front is not up
    // yet, it counts as waiting too.
    return alerts.empty() ? 0 : alerts.size() - (alerts.front()->m_visible ? 1 : 0);
}

void AlertView::show()
{
    // Showing an alert that is already queued does nothing, so it never appears twice.
    if (m_queued)
        return;
    auto self = sharedFromThis<AlertView>();
    m_queued = true;
    queue().push_back(self);
    settleQueue();
}

void AlertView::present()
{
    auto window = Application::shared().keyWindow();
    if (!window) {
        // Without a window the alert cannot be seen; it still waits its turn so that the queue
        // moves on when it is dismissed.
        Log::write("alert shown without a key window: " + m_title);
        return;
    }
    buildBox();
    // Covering the whole window lets the dimmed background take every touch.
    setFrame(window->bounds());
    window->addSubview(shared_from_this());
    m_visible = true;
    setNeedsLayout();
}

void AlertView::buildBox()
{
    // Built once; the labels and buttons are reused if the alert is shown again.
    if (m_box)
        return;
    m_box = View::create();
    m_box->setBackgroundColor(Color::white(0.97));
    m_box->setCornerRadius(7);
    m_box->setClipsToBounds(true);
    addSubview(m_box);

    m_titleLabel = Label::create();
    m_titleLabel->setText(m_title);
    m_titleLabel->setFont(Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_box->addSubview(m_titleLabel);

    m_messageLabel = Label::create();
    m_messageLabel->setText(m_message);
    m_messageLabel->setFont(Font::systemFont(14));
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_box->addSubview(m_messageLabel);

    // Buttons belong to the alert, so their targets capture it weakly to avoid a reference cycle.
    std::weak_ptr<AlertView> weakSelf = weakFromThis<AlertView>();
    for (int index = 0; index < numberOfButtons(); ++index) {
        auto button = Button::create();
        button->setTitle(m_buttonTitles[index], ControlState::Normal);
        button->setTitleColor(kButtonTitleColor, ControlState::Normal);
        button->setTitleColor(kButtonTitleColor.withAlpha(0.4), ControlState::Highlighted);
        button->titleLabel()->setFont(index == m_cancelButtonIndex ? Font::boldSystemFont(17) : Font::systemFont(17));
        // Each button's half-point border draws the separator lines between and above the buttons.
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
    }
}

void AlertView::layoutSubviews()
{
    // Nothing to lay out until the alert has been presented.
    if (!m_box)
        return;
    const Rect area = bounds();
    const double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding + 4;
    for (const auto& label : {m_titleLabel, m_messageLabel}) {
        // An empty title or message collapses to a zero frame and takes no space.
        if (label->text().empty()) {
            label->setFrame({});
            continue;
        }
        const Size size = label->sizeThatFits({inner, 0});
        label->setFrame(Rect::make(kPadding, y, inner, size.height));
        y += size.height + 4;
    }
    // With a title 21 high only, the label sits at y 20, y then reaches 45, and this step brings
    // it to 57, where the buttons start.
    y += kPadding - 4;
    // Two buttons stand side by side; any other number stack up.
    const int count = numberOfButtons();
    if (count == 2) {
        // With the box 270 wide, the first button spans -0.25 to 135.25 and the second 134.75 to
        // 270.25, so their borders overlap in one middle line and the outer edges fall outside the
        // clipped box.
        for (int index = 0; index < 2; ++index)
            m_buttons[index]->setFrame(Rect::make(index * kBoxWidth / 2 - 0.25, y, kBoxWidth / 2 + 0.5, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (int index = 0; index < count; ++index) {
            // Widening each row by a point pushes its side borders outside the box, which clips
            // them, leaving only the horizontal lines.
            m_buttons[index]->setFrame(Rect::make(-0.5, y, kBoxWidth + 1, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // The box's height is the final `y`, and the box is centred in the alert on both axes.
    m_box->setFrame(Rect::make(area.midX() - kBoxWidth / 2, area.midY() - y / 2, kBoxWidth, y));
}

void AlertView::pressed(int index)
{
    // Presses after the alert has closed are ignored.
    if (!m_visible)
        return;
    // Holds the alert alive in case the delegate drops its last reference during the callback,
    // since close still needs it.
    auto self = sharedFromThis<AlertView>();
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    close();
}

void AlertView::dismissWithClickedButtonIndex(int, bool)
{
    if (!m_queued)
        return;
    auto self = sharedFromThis<AlertView>();
    close();
}

void AlertView::close()
{
    if (!m_queued)
        return;
    auto self = sharedFromThis<AlertView>();
    auto& alerts = queue();
    // Only removing the front changes what comes up; taking out a waiting alert leaves the one
    // that is up alone.
    const bool wasFront = !alerts.empty() && alerts.front() == self;
    std::erase(alerts, self);
    m_queued = false;
    if (m_visible) {
        m_visible = false;
        removeFromSuperview();
    }
    if (wasFront)
        settleQueue();
}
