#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class View;
class Window;

// Recognises a tap (a touch that ends close to where it began) on its view or anywhere inside it
// and runs its action after the touch ended. The innermost view's recogniser wins; a tap on an
// enabled control is the control's and recognises nothing.
class TapGestureRecognizer : public std::enable_shared_from_this<TapGestureRecognizer> {
public:
    using Action = std::function<void(TapGestureRecognizer&)>;

    // How far the finger may move and still tap.
    static constexpr double kAllowedMovement = 10;

    explicit TapGestureRecognizer(Action action) : m_action(std::move(action)) { }
    static std::shared_ptr<TapGestureRecognizer> create(Action action);

    // The view it is attached to (View::addGestureRecognizer).
    [[nodiscard]] std::shared_ptr<View> view() const { return m_view.lock(); }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Where the recognised tap was, in `view`'s bounds coordinates (window coordinates for null).
    [[nodiscard]] Point locationInView(const View* view) const;

private:
    friend class View;
    friend class Window;
    void fire(const std::shared_ptr<Window>& window, Point windowLocation);

    Action m_action;
    std::weak_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    Point m_location;
    bool m_enabled = true;
};
