/*
 * Forwards every layout pass to a handler set by its owner; with no handler, a pass does nothing.
 */
#include "platform/ui/NavigationContainerView.h"

NavigationContainerView::NavigationContainerView(Rect frame)
    : View(frame)
{
}

std::shared_ptr<NavigationContainerView> NavigationContainerView::create(Rect frame)
{
    return std::make_shared<NavigationContainerView>(frame);
}

void NavigationContainerView::layoutSubviews()
{
    if (m_layoutHandler)
        m_layoutHandler();
}
