/*
 * Stores an item's kind, view and width; width() reads the stored width for a space and the view's
 * frame width for a custom view.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

BarButtonItem::BarButtonItem(Kind kind, std::shared_ptr<View> customView, double width)
    : m_kind(kind)
    , m_customView(std::move(customView))
    , m_width(width)
{
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::shared_ptr<View> customView)
{
    return std::make_shared<BarButtonItem>(Kind::CustomView, std::move(customView), 0);
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width)
{
    return std::make_shared<BarButtonItem>(Kind::FixedSpace, nullptr, width);
}

double BarButtonItem::width() const
{
    if (m_kind == Kind::FixedSpace)
        return m_width;
    // For a custom view the stored width is ignored; without a view the width is 0.
    return m_customView ? m_customView->frame().width() : 0;
}
