#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

class View;
class ViewController;

// Sides of the anchor the popover may point at from its box.
enum class PopoverArrowDirection : unsigned { Up = 1, Down = 2, Left = 4, Right = 8, Any = 15 };

// Shows a controller's view in a box beside a rectangle of a view, over the key window, with an
// arrow to the rectangle. A tap outside the box dismisses it. While visible the popover keeps
// itself alive.
class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    static constexpr double kArrowSize = 13;

    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController();
    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content);

    [[nodiscard]] const std::shared_ptr<ViewController>& contentViewController() const { return m_content; }
    // The content's size; 320 x 480 unless set.
    [[nodiscard]] Size popoverContentSize() const { return m_contentSize; }
    void setPopoverContentSize(Size size, bool animated = false);

    // `rect` in `view`'s coordinates. The box goes to the first allowed side that has room, in the
    // order below, above, right, left (the arrow then points up, down, left, right); with none it
    // is centred on the rectangle without an arrow.
    void presentFromRect(const Rect& rect, const std::shared_ptr<View>& view, PopoverArrowDirection arrows,
        bool animated);
    void dismissPopoverAnimated(bool animated);
    [[nodiscard]] bool isPopoverVisible() const { return m_visible; }
    // The visible popover whose box holds `content`'s view (at any depth), so that content can
    // take itself off screen; none when it is not in one.
    [[nodiscard]] static std::shared_ptr<PopoverController> holding(ViewController& content);

    // Where the box is, in window coordinates, while visible, and which way its arrow points
    // (none when centred).
    [[nodiscard]] Rect boxFrame() const;
    [[nodiscard]] unsigned arrowDirection() const { return m_arrowDirection; }

private:
    friend class PopoverOverlay;
    void place();

    std::shared_ptr<ViewController> m_content;
    Size m_contentSize {320, 480};
    bool m_visible = false;
    unsigned m_allowedArrows = static_cast<unsigned>(PopoverArrowDirection::Any);
    unsigned m_arrowDirection = 0;
    Rect m_anchor;
    std::shared_ptr<View> m_overlay;
    std::shared_ptr<View> m_box;
    std::shared_ptr<PopoverController> m_selfWhileVisible;
};
