#pragma once

#include <memory>
#include <vector>

class Touch;

// The touches of one event; the window sends one finger at a time, so it usually holds one.
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that can take part in touch handling. Each default handler passes the touches on to
// nextResponder(), so a subclass that overrides a handler and does not call the base has handled
// them; one that calls the base lets its next responder see them too.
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
};
