#include "platform/ui/Responder.h"

#include "platform/ui/Touch.h"

std::shared_ptr<Responder> Responder::nextResponderFor(const TouchSet& touches) const
{
    auto next = nextResponder();
    // The view a touch began on is cancelled when a responder further up takes the touch; that
    // cancellation must not reach the taker, which goes on with the touch.
    if (next && !touches.empty() && touches.front() && touches.front()->interceptor() == next)
        return nullptr;
    return next;
}

void Responder::touchesBegan(const TouchSet& touches)
{
    if (auto next = nextResponderFor(touches))
        next->touchesBegan(touches);
}

void Responder::touchesMoved(const TouchSet& touches)
{
    if (auto next = nextResponderFor(touches))
        next->touchesMoved(touches);
}

void Responder::touchesEnded(const TouchSet& touches)
{
    if (auto next = nextResponderFor(touches))
        next->touchesEnded(touches);
}

void Responder::touchesCancelled(const TouchSet& touches)
{
    if (auto next = nextResponderFor(touches))
        next->touchesCancelled(touches);
}
