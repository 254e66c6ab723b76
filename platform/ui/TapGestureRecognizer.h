#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

class Touch;
class View;
class Window;

// Recognises a tap (a touch that ends close to where it began) on its view or anywhere inside it
// and runs its action once the finger is up. The innermost view's recogniser wins; a tap on a view
// that handles taps itself (an enabled control) is that view's and recognises nothing.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using Action = std::function<void(TapGestureRecognizer&)>;

    // How far the finger may move and still tap.
    static constexpr double kAllowedMovement = 10;

    explicit TapGestureRecognizer(Action action) : m_action(std::move(action)) { }
    static std::shared_ptr<TapGestureRecognizer> create(Action action);

    // Where the recognised tap was, in `view`'s bounds coordinates (window coordinates for null).
    [[nodiscard]] Point locationInView(const View* view) const;

    // Takes a touch at its end when it was a tap inside the view.
    bool shouldInterceptTouch(const Touch& touch) override;
    void touchInterceptionEnded(const Touch& touch) override;
    // The end of a touch it took: runs the action.
    void touchesEnded(const TouchSet& touches) override;

private:
    [[nodiscard]] bool isTap(const Touch& touch) const;

    Action m_action;
    // The touch being watched and where it began, in window coordinates.
    std::weak_ptr<const Touch> m_touch;
    Point m_start;
    std::weak_ptr<Window> m_window;
    Point m_location;
};
