/*
 * Presents a dimming overlay with a spinner and an optional label on a rounded plate over a host
 * view. showOn creates, adds and shows an overlay, and hideOn hides the front-most one and has it
 * leave its superview. plateRect sizes the plate from the indicator, the label and m_minSize, and
 * both layoutSubviews and drawContent use it. show and hide advance m_generation, so a fade-out
 * completion overtaken by a later call does nothing; finishHiding stops the spinner, hides,
 * optionally removes the overlay and tells the delegate.
 */
#include "platform/packages/ProgressOverlay.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kPlateCornerRadius = 10;
constexpr double kLabelGap = 8;
const Color kDimColor = Color::white(0, 0.3);
const Color kPlateColor = Color::white(0, 0.8);
}

ProgressOverlay::ProgressOverlay(Rect frame)
    : View(frame)
    , m_labelFont(Font::boldSystemFont(16))
{
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setBackgroundColor(kDimColor);
    // Starts transparent; show sets the alpha.
    setAlpha(0);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::create(const View& host)
{
    const Rect area = host.bounds();
    auto overlay = std::make_shared<ProgressOverlay>(Rect{{area.origin.x, area.origin.y}, area.size});
    overlay->setUp();
    return overlay;
}

void ProgressOverlay::setUp()
{
    m_indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    m_indicator->setUserInteractionEnabled(false);
    addSubview(m_indicator);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOn(const std::shared_ptr<View>& view, bool animated)
{
    if (!view)
        return nullptr;
    auto overlay = create(*view);
    view->addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

bool ProgressOverlay::hideOn(const View& view, bool animated)
{
    const auto overlays = allOverlays(view);
    if (overlays.empty())
        return false;
    // Subviews run back to front, so the last overlay is the front-most; any others stay.
    const auto& overlay = overlays.back();
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(animated);
    return true;
}

std::vector<std::shared_ptr<ProgressOverlay>> ProgressOverlay::allOverlays(const View& view)
{
    std::vector<std::shared_ptr<ProgressOverlay>> overlays;
    for (const auto& subview : view.subviews()) {
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(subview))
            overlays.push_back(std::move(overlay));
    }
    return overlays;
}

std::optional<std::string> ProgressOverlay::labelText() const
{
    if (!m_label)
        return std::nullopt;
    return m_label->text();
}

void ProgressOverlay::setLabelText(std::optional<std::string> text)
{
    if (!text) {
        if (m_label) {
            m_label->removeFromSuperview();
            m_label = nullptr;
        }
    } else {
        if (!m_label) {
            m_label = Label::create();
            m_label->setTextColor(Color::whiteColor());
            m_label->setTextAlignment(TextAlignment::Center);
            m_label->setFont(m_labelFont);
            // Like the indicator, the label takes no touches, leaving them to the overlay's own
            // empty handlers.
            m_label->setUserInteractionEnabled(false);
            addSubview(m_label);
        }
        m_label->setText(std::move(*text));
    }
    // The plate's size depends on the label, so both the layout and the drawn plate are redone.
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressOverlay::setLabelFont(Font font)
{
    m_labelFont = std::move(font);
    if (m_label)
        m_label->setFont(m_labelFont);
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressOverlay::setMinSize(Size size)
{
    m_minSize = size;
    setNeedsLayout();
    setNeedsDisplay();
}

Rect ProgressOverlay::plateRect() const
{
    const Size indicatorSize = m_indicator ? m_indicator->bounds().size : Size{};
    // Take a 40x40 indicator, a 120x20 label and a 320-point-wide overlay: widest is 320 - 80 =
    // 240, width becomes 120 and height 40 + 8 + 20 = 68. Adding the margins gives a 160x108 plate
    // centred in the bounds, unless m_minSize is larger.
    double width = indicatorSize.width;
    double height = indicatorSize.height;
    if (m_label) {
        // The label keeps to one line within the overlay's width.
        const double widest = std::max(bounds().width() - 4 * kMargin, 0.0);
        const Size text = m_label->sizeThatFits(Size{widest, 0});
        width = std::max(width, std::min(text.width, widest));
        height += kLabelGap + text.height;
    }
    width = std::max(width + 2 * kMargin, m_minSize.width);
    height = std::max(height + 2 * kMargin, m_minSize.height);
    const Rect area = bounds();
    return Rect::make(area.midX() - width / 2, area.midY() - height / 2, width, height);
}

void ProgressOverlay::layoutSubviews()
{
    const Rect plate = plateRect();
    const Size indicatorSize = m_indicator->bounds().size;
    double contentHeight = indicatorSize.height;
    Size text;
    if (m_label) {
        // The label fits within the plate less its side margins, so a plate widened by m_minSize
        // also widens the label's room.
        text = m_label->sizeThatFits(Size{std::max(plate.width() - 2 * kMargin, 0.0), 0});
        text.width = std::min(text.width, plate.width() - 2 * kMargin);
        contentHeight += kLabelGap + text.height;
    }
    // Indicator and label are stacked as one block centred vertically on the plate, with the label
    // kLabelGap below the indicator.
    const double top = plate.midY() - contentHeight / 2;
    m_indicator->setCenter(Point{plate.midX(), top + indicatorSize.height / 2});
    if (m_label)
        m_label->setFrame(Rect::make(plate.midX() - text.width / 2, top + indicatorSize.height + kLabelGap, text.width,
            text.height));
}

void ProgressOverlay::drawContent(Canvas& canvas)
{
    canvas.fillRoundedRect(plateRect(), kPlateCornerRadius, kPlateColor);
}

void ProgressOverlay::show(bool animated)
{
    // Advancing the generation makes any pending fade-out completion from hide a no-op.
    ++m_generation;
    m_showing = true;
    // Stops a fade that is still running, so this show's alpha is not overwritten.
    removeAllAnimations();
    setHidden(false);
    m_indicator->startAnimating();
    if (animated) {
        // Reset to transparent so the fade always starts from zero, even when shown over a
        // half-faded hide.
        setAlpha(0);
        View::animate(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressOverlay::hide(bool animated)
{
    const unsigned generation = ++m_generation;
    m_showing = false;
    removeAllAnimations();
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    // The completion holds a strong reference, so the overlay outlives the fade even if its
    // superview drops it.
    auto self = sharedFromThis<ProgressOverlay>();
    View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [self, generation](bool) {
            // Only the latest call finishes: a show or hide after this one has changed the
            // generation.
            if (self->m_generation == generation)
                self->finishHiding();
        });
}

void ProgressOverlay::finishHiding()
{
    // Keep the overlay alive through its removal and the delegate's call.
    auto self = shared_from_this();
    m_indicator->stopAnimating();
    setHidden(true);
    if (m_removeFromSuperViewOnHide)
        removeFromSuperview();
    // The delegate is held weakly; a delegate that is already gone is skipped.
    if (auto delegate = m_delegate.lock())
        delegate->progressOverlayWasHidden(*this);
}

void ProgressOverlay::showWhileExecuting(std::function<void()> task, bool animated)
{
    show(animated);
    auto self = sharedFromThis<ProgressOverlay>();
    Dispatch::toGlobal([self, task = std::move(task), animated]() mutable {
        // The overlay hides whether the task returns or throws (the pool logs what it threw). It
        // only changes hands here: its last reference is dropped on the main thread.
        struct HideWhenDone {
            std::shared_ptr<ProgressOverlay> overlay;
            bool animated;
            ~HideWhenDone()
            {
                Dispatch::toMain([overlay = std::move(overlay), animated = animated] { overlay->hide(animated); });
            }
        } hideWhenDone{std::move(self), animated};
        // An empty task still shows and hides the overlay.
        if (task)
            task();
    });
}
