/*
 * Shows a controller's view in a rounded box on a full-window PopoverOverlay, pointing an arrow at
 * an anchor rectangle. presentFromRect builds the overlay and box, stores the anchor in window
 * coordinates and calls place(), which picks the box's side and frame and records the arrow
 * direction. The overlay reaches the controller through a weak pointer to draw the arrow and to
 * dismiss on an outside tap. While visible the controller holds a shared pointer to itself, which
 * dismissPopoverAnimated drops along with the overlay and box.
 */
#include "platform/ui/Popover.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Least distance place() keeps between the box and the overlay's edges.
constexpr double kGap = 8;
// Shared by the box's background and the arrow so the two read as one shape.
const Color kFrameColor = Color::white(0.97);

}

// Covers the window: a touch that begins outside the box dismisses the popover; it also draws
// the arrow between the box and the anchor.
class PopoverOverlay : public View {
public:
    PopoverOverlay(Rect frame, std::weak_ptr<PopoverController> owner)
        : View(frame)
        , m_owner(std::move(owner))
    {
    }

    // Touches inside the box that its content does not keep come up here too; only those that
    // began outside it dismiss.
    void touchesBegan(const TouchSet& touches) override
    {
        auto owner = m_owner.lock();
        // Only the first touch counts; its location is in overlay coordinates, the same space as
        // the box's frame, since the box is the overlay's subview.
        m_outside = !touches.empty() && owner && owner->m_box
            && !owner->m_box->frame().contains(touches.front()->locationInView(this));
    }
    void touchesEnded(const TouchSet&) override
    {
        // Where the touch ended is not checked: one that began outside and ended inside the box
        // still dismisses.
        if (!m_outside)
            return;
        m_outside = false;
        if (auto owner = m_owner.lock())
            owner->dismissPopoverAnimated(true);
    }

    void drawContent(Canvas& canvas) override
    {
        auto owner = m_owner.lock();
        if (!owner || !owner->m_box)
            return;
        const Rect box = owner->m_box->frame();
        const Rect anchor = owner->m_anchor;
        const double a = PopoverController::kArrowSize;
        std::vector<Point> arrow;
        switch (owner->m_arrowDirection) {
        // m_arrowDirection is a plain unsigned, so the cases cast the enum; 0, set when the box is
        // centred, falls to default and no arrow is drawn.
        case static_cast<unsigned>(PopoverArrowDirection::Up): {
            // Keeps the arrow two arrow sizes from the box's corners: with a = 13, a box from 100
            // to 420 and an anchor at x = 90, the arrow sits at 126.
            const double x = std::clamp(anchor.midX(), box.minX() + 2 * a, box.maxX() - 2 * a);
            // The base sits one unit inside the box to hide any seam at its border; the tip
            // reaches into the gap of a that place() left before the anchor.
            arrow = {{x - a, box.minY() + 1}, {x, box.minY() - a}, {x + a, box.minY() + 1}};
            break;
        }
        case static_cast<unsigned>(PopoverArrowDirection::Down): {
            const double x = std::clamp(anchor.midX(), box.minX() + 2 * a, box.maxX() - 2 * a);
            arrow = {{x - a, box.maxY() - 1}, {x, box.maxY() + a}, {x + a, box.maxY() - 1}};
            break;
        }
        case static_cast<unsigned>(PopoverArrowDirection::Left): {
            const double y = std::clamp(anchor.midY(), box.minY() + 2 * a, box.maxY() - 2 * a);
            arrow = {{box.minX() + 1, y - a}, {box.minX() - a, y}, {box.minX() + 1, y + a}};
            break;
        }
        case static_cast<unsigned>(PopoverArrowDirection::Right): {
            const double y = std::clamp(anchor.midY(), box.minY() + 2 * a, box.maxY() - 2 * a);
            arrow = {{box.maxX() - 1, y - a}, {box.maxX() + a, y}, {box.maxX() - 1, y + a}};
            break;
        }
        default:
            break;
        }
        if (!arrow.empty())
            canvas.fillPolygon(arrow, kFrameColor);
    }

private:
    friend class PopoverController;
    std::weak_ptr<PopoverController> m_owner;
    bool m_outside = false;
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content)
    : m_content(std::move(content))
{
}

PopoverController::~PopoverController()
{
    if (m_overlay)
        m_overlay->removeFromSuperview();
}

std::shared_ptr<PopoverController> PopoverController::create(std::shared_ptr<ViewController> content)
{
    return std::make_shared<PopoverController>(std::move(content));
}

void PopoverController::setPopoverContentSize(Size size, bool)
{
    // The animated flag has no effect; a visible popover is re-placed at once.
    m_contentSize = size;
    if (m_visible)
        place();
}

std::shared_ptr<PopoverController> PopoverController::holding(ViewController& content)
{
    if (!content.isViewLoaded())
        return nullptr;
    // The nearest overlay above the view decides; when its owner is gone or hidden the search ends
    // with none.
    for (auto view = content.view()->superview(); view; view = view->superview()) {
        if (auto* overlay = dynamic_cast<PopoverOverlay*>(view.get())) {
            auto owner = overlay->m_owner.lock();
            return owner && owner->m_visible ? owner : nullptr;
        }
    }
    return nullptr;
}

Rect PopoverController::boxFrame() const
{
    return m_visible && m_box ? m_box->frame() : Rect {};
}

void PopoverController::presentFromRect(const Rect& rect, const std::shared_ptr<View>& view,
    PopoverArrowDirection arrows, bool animated)
{
    if (!view || !m_content)
        return;
    auto window = view->window();
    // A view outside any window still presents, on the key window.
    if (!window)
        window = Application::shared().keyWindow();
    if (!window) {
        Log::write("popover presented without a window");
        return;
    }
    // Dismissed without animation first, so only one overlay is ever on screen.
    if (m_visible)
        dismissPopoverAnimated(false);

    m_anchor = view->convertRectToView(rect, nullptr);
    // weak_from_this and shared_from_this below need the controller to be owned by a shared_ptr,
    // as create() gives.
    m_overlay = std::make_shared<PopoverOverlay>(window->bounds(), weak_from_this());
    m_overlay->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_box = View::create();
    m_box->setBackgroundColor(kFrameColor);
    m_box->setCornerRadius(8);
    m_box->setClipsToBounds(true);
    m_box->setBorderColor(Color::white(0, 0.15));
    m_box->setBorderWidth(0.5);
    m_overlay->addSubview(m_box);

    m_allowedArrows = static_cast<unsigned>(arrows);
    m_visible = true;
    m_selfWhileVisible = shared_from_this();
    // Placed before the content is added, so the box already has its frame when the content view
    // is sized to it.
    place();

    m_content->beginAppearanceTransition(true, animated);
    auto contentView = m_content->view();
    // Fills the box, whose size is m_contentSize; the mask makes it follow later resizes.
    contentView->setFrame(Rect {{0, 0}, m_contentSize});
    contentView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_box->addSubview(contentView);
    window->addSubview(m_overlay);
    m_content->endAppearanceTransition();
}

void PopoverController::place()
{
    if (!m_overlay || !m_box)
        return;
    const Rect area = m_overlay->bounds();
    const Size size = m_contentSize;
    const double a = kArrowSize;
    auto allowed = [this](PopoverArrowDirection side) {
        return (m_allowedArrows & static_cast<unsigned>(side)) != 0;
    };
    // The max() lets the left margin win when the box is wider than the area: with an area 768
    // wide and width 320, x ranges 8 to 440.
    auto clampX = [&](double x) { return std::clamp(x, area.minX() + kGap, std::max(area.minX() + kGap, area.maxX() - kGap - size.width)); };
    auto clampY = [&](double y) { return std::clamp(y, area.minY() + kGap, std::max(area.minY() + kGap, area.maxY() - kGap - size.height)); };

    Rect box;
    unsigned chosen = 0;
    // Below the anchor when it fits: anchor maxY 100, a = 13, height 480 gives 593, within 1024 −
    // 8, so the arrow points up.
    if (allowed(PopoverArrowDirection::Up) && m_anchor.maxY() + a + size.height <= area.maxY() - kGap) {
        box = Rect::make(clampX(m_anchor.midX() - size.width / 2), m_anchor.maxY() + a, size.width, size.height);
        chosen = static_cast<unsigned>(PopoverArrowDirection::Up);
    } else if (allowed(PopoverArrowDirection::Down) && m_anchor.minY() - a - size.height >= area.minY() + kGap) {
        box = Rect::make(clampX(m_anchor.midX() - size.width / 2), m_anchor.minY() - a - size.height, size.width, size.height);
        chosen = static_cast<unsigned>(PopoverArrowDirection::Down);
    } else if (allowed(PopoverArrowDirection::Left) && m_anchor.maxX() + a + size.width <= area.maxX() - kGap) {
        box = Rect::make(m_anchor.maxX() + a, clampY(m_anchor.midY() - size.height / 2), size.width, size.height);
        chosen = static_cast<unsigned>(PopoverArrowDirection::Left);
    } else if (allowed(PopoverArrowDirection::Right) && m_anchor.minX() - a - size.width >= area.minX() + kGap) {
        box = Rect::make(m_anchor.minX() - a - size.width, clampY(m_anchor.midY() - size.height / 2), size.width, size.height);
        chosen = static_cast<unsigned>(PopoverArrowDirection::Right);
    } else {
        // No side has room: centred on the anchor, kept in the area, with no arrow.
        box = Rect::make(clampX(m_anchor.midX() - size.width / 2), clampY(m_anchor.midY() - size.height / 2), size.width, size.height);
    }
    m_box->setFrame(box);
    m_arrowDirection = chosen;
    // The arrow may have moved, and the overlay draws it.
    m_overlay->setNeedsDisplay();
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!m_visible)
        return;
    // Holds the controller alive to the end, since resetting m_selfWhileVisible may drop its last
    // other owner.
    auto self = shared_from_this();
    // Cleared first so a call made during the teardown returns at once.
    m_visible = false;
    m_content->beginAppearanceTransition(false, animated);
    if (m_content->isViewLoaded())
        m_content->view()->removeFromSuperview();
    if (m_overlay)
        m_overlay->removeFromSuperview();
    m_content->endAppearanceTransition();
    m_overlay.reset();
    m_box.reset();
    m_selfWhileVisible.reset();
}
