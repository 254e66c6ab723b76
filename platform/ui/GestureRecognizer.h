#pragma once

#include <memory>

#include "platform/ui/Responder.h"

class View;

// Watches the touches on its view and inside it and turns a pattern of them into an action. It
// takes part in touch handling as an interceptor (see Responder): the window shows it each touch
// on its view's path just before the view, and a recogniser that has recognised its gesture takes
// the touch, so the view the touch began on gets touchesCancelled.
class GestureRecognizer : public Responder, public std::enable_shared_from_this<GestureRecognizer> {
public:
    // The view it is attached to (View::addGestureRecognizer).
    [[nodiscard]] std::shared_ptr<View> view() const { return m_view.lock(); }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    friend class View;

    std::weak_ptr<View> m_view;
    bool m_enabled = true;
};
