#pragma once

#include <memory>
#include <vector>

class Touch;

// The touches of one event; the window sends one finger at a time, so it usually holds one.
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that can take part in touch handling. Each default handler passes the touches on to
// nextResponder(), so a subclass that overrides a handler and does not call the base has handled
// them; one that calls the base lets its next responder see them too. A touch is never passed on
// to the responder that intercepted it: that one gets the rest of the touch from the window.
//
// Interception: until a responder takes a touch, the window shows each of its phases (began,
// moved, ended) to the responders on the touch's path before the phase is delivered: for each view
// from the one the touch began on up to the window, the view's gesture recognisers and then the
// view. The first that answers true takes the touch: the view it began on gets touchesCancelled
// (unless it is the taker), and the taker gets this phase and every later one alone.
class Responder {
public:
    virtual ~Responder() = default;

    // The next responder in the chain: a view's controller when the view is a controller's root
    // view, else its superview; a controller's next responder is its view's superview.
    [[nodiscard]] virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);

    // Whether to take `touch`, shown at its current phase (see above). The base never does.
    virtual bool shouldInterceptTouch(const Touch& touch) { return false; }
    // `touch` will not be shown here again: it ended, was cancelled, or a responder took it. Each
    // responder that was shown a touch and did not take it hears this once.
    virtual void touchInterceptionEnded(const Touch& touch) { }

private:
    // The next responder that `touches` may go on to; none once that one has taken them.
    [[nodiscard]] std::shared_ptr<Responder> nextResponderFor(const TouchSet& touches) const;
};
