#include "platform/ui/TapGestureRecognizer.h"

#include "platform/ui/Window.h"

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

Point TapGestureRecognizer::locationInView(const View* view) const
{
    if (!view)
        return m_location;
    auto window = m_window.lock();
    return view->convertPointFromView(m_location, window.get());
}

void TapGestureRecognizer::fire(const std::shared_ptr<Window>& window, Point windowLocation)
{
    auto protector = shared_from_this();
    m_window = window;
    m_location = windowLocation;
    const Action action = m_action;
    if (action)
        action(*this);
}
