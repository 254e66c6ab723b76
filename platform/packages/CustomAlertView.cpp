/*
 * Covers the key window with a dimmed view and centres a dialog on it. The dialog is made of the
 * caller's container view above a row of equal-width buttons separated by rules. show() sizes the
 * overlay to the window, rebuilds the dialog, adds itself on top and fades in. A button press
 * passes that button's index to the handler. close() fades the overlay out and removes it once the
 * animation completes.
 */
#include "platform/packages/CustomAlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace {
const Color kDimColor = Color::white(0, 0.4);
const Color kDialogColor = Color::white(0.97);
const Color kLineColor = Color::white(0.8);
const Color kTitleColor = Color::rgb(0, 0.5, 1);
const Color kHighlightedTitleColor = Color::rgb(0.2, 0.2, 0.2, 0.5);
constexpr double kLineWidth = 1;
constexpr double kDefaultWidth = 290;
}

CustomAlertView::CustomAlertView()
{
    setBackgroundColor(kDimColor);
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

std::shared_ptr<CustomAlertView> CustomAlertView::create()
{
    return std::make_shared<CustomAlertView>();
}

void CustomAlertView::setContainerView(std::shared_ptr<View> view)
{
    m_containerView = std::move(view);
}

void CustomAlertView::setButtonTitles(std::vector<std::string> titles)
{
    m_buttonTitles = std::move(titles);
}

void CustomAlertView::show()
{
    auto window = Application::shared().keyWindow();
    // With no key window, nothing is shown.
    if (!window)
        return;
    setFrame(window->bounds());
    buildDialog();
    setUserInteractionEnabled(true);
    window->addSubview(shared_from_this());
    window->bringSubviewToFront(shared_from_this());
    // Alpha is set to 0 only after the view is added, so the animation starts from fully
    // transparent.
    setAlpha(0);
    View::animate(kFadeDuration, [this] { setAlpha(1); });
}

void CustomAlertView::buildDialog()
{
    // A repeated show() replaces the previous dialog and buttons instead of stacking them.
    if (m_dialogView)
        m_dialogView->removeFromSuperview();
    m_buttons.clear();

    // Without a container, the dialog is kDefaultWidth wide and only as tall as the button row.
    const Size content = m_containerView ? m_containerView->bounds().size : Size{kDefaultWidth, 0};
    // With no titles there is no button row, rule or divider, and the dialog is just the
    // container.
    const double buttonsHeight = m_buttonTitles.empty() ? 0 : kButtonHeight;
    const Size size{content.width, content.height + buttonsHeight};
    const Rect area = bounds();
    m_dialogView = View::create(Rect::make(area.midX() - size.width / 2, area.midY() - size.height / 2, size.width,
        size.height));
    m_dialogView->setBackgroundColor(kDialogColor);
    m_dialogView->setCornerRadius(kCornerRadius);
    m_dialogView->setClipsToBounds(true);
    m_dialogView->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin
        | Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    addSubview(m_dialogView);

    if (m_containerView) {
        m_containerView->setFrame(Rect{{0, 0}, content});
        m_dialogView->addSubview(m_containerView);
    }
    if (m_buttonTitles.empty())
        return;

    auto line = View::create(Rect::make(0, content.height, size.width, kLineWidth));
    line->setBackgroundColor(kLineColor);
    m_dialogView->addSubview(line);

    // Buttons share the width evenly; 290 points with two titles gives two 145-point buttons, at x
    // 0 and x 145.
    const double buttonWidth = size.width / static_cast<double>(m_buttonTitles.size());
    std::weak_ptr<CustomAlertView> weakSelf = weakFromThis<CustomAlertView>();
    for (std::size_t index = 0; index < m_buttonTitles.size(); ++index) {
        const double x = buttonWidth * static_cast<double>(index);
        // Buttons sit below the rule and are shortened by its width, so the whole row stays
        // kButtonHeight tall.
        auto button = Button::create(Rect::make(x, content.height + kLineWidth, buttonWidth, kButtonHeight - kLineWidth));
        button->setTitle(m_buttonTitles[index], ControlState::Normal);
        button->setTitleColor(kTitleColor, ControlState::Normal);
        button->setTitleColor(kHighlightedTitleColor, ControlState::Highlighted);
        button->titleLabel()->setFont(Font::boldSystemFont(14));
        // Each button captures its own index by value, and the alert only weakly, so the buttons
        // do not keep the alert alive.
        const int buttonIndex = static_cast<int>(index);
        button->addTarget(
            [weakSelf, buttonIndex](Control&) {
                if (auto self = weakSelf.lock())
                    self->buttonPressed(buttonIndex);
            },
            ControlEvent::TouchUpInside);
        m_dialogView->addSubview(button);
        m_buttons.push_back(button);
        // Every button except the first gets a divider along its left edge.
        if (index > 0) {
            auto divider = View::create(Rect::make(x, content.height, kLineWidth, kButtonHeight));
            divider->setBackgroundColor(kLineColor);
            m_dialogView->addSubview(divider);
        }
    }
}

void CustomAlertView::buttonPressed(int index)
{
    // The handler may close the alert, which then leaves the window; keep it alive meanwhile.
    auto self = sharedFromThis<CustomAlertView>();
    if (m_onButtonTouchUpInside)
        m_onButtonTouchUpInside(*self, index);
}

void CustomAlertView::close()
{
    // Input is turned off at once, so no button can fire during the fade-out.
    setUserInteractionEnabled(false);
    auto self = shared_from_this();
    // The completion holds a shared pointer, so the view lives until it removes itself, even if
    // every other reference is gone.
    View::animate(kFadeDuration, [this] { setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
