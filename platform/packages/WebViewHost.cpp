#include "platform/packages/WebViewHost.h"

#include <cmath>

#include <QWidget>

#include "platform/packages/WebView.h"
#include "platform/ui/Window.h"

namespace {

// Drawn and taking touches where it stands: it and every view above it shown.
bool isShown(const View& view)
{
    for (const View* current = &view; current; current = current->superview().get()) {
        if (current->isHidden() || current->presentationAlpha() < 0.01)
            return false;
    }
    return true;
}

// Whether a view in front of `view` (an overlay, an alert) takes touches over a part of its frame.
bool isCovered(WebView& view, Window& window, const Rect& frame)
{
    constexpr double kInset = 2;
    if (frame.size.width <= 2 * kInset || frame.size.height <= 2 * kInset)
        return false;
    const double left = frame.origin.x + kInset;
    const double top = frame.origin.y + kInset;
    const double right = frame.origin.x + frame.size.width - kInset;
    const double bottom = frame.origin.y + frame.size.height - kInset;
    const Point samples[] = {
        { (left + right) / 2, (top + bottom) / 2 },
        { left, top },
        { right, top },
        { left, bottom },
        { right, bottom },
    };
    for (const Point& sample : samples) {
        auto hit = window.hitTest(sample);
        if (!hit || hit.get() == &view)
            continue;
        // The page's own subviews, and the views around it when it takes no touches itself.
        if (hit->isDescendantOf(&view) || view.isDescendantOf(hit.get()))
            continue;
        return true;
    }
    return false;
}

// Back to an off-screen top-level widget, where the page keeps painting for the renderer.
void detach(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->setAttribute(Qt::WA_DontShowOnScreen, true);
    widget->show();
}

}

void WebViewHost::place(void* hostWidget, Window& window)
{
    auto* host = static_cast<QWidget*>(hostWidget);
    if (!host)
        return;
    for (WebView* view : WebView::liveWebViews()) {
        auto* widget = static_cast<QWidget*>(view->nativeWidget());
        if (!widget)
            continue;
        const bool inWindow = view->window().get() == &window;
        if (!inWindow) {
            if (widget->parentWidget() == host)
                detach(widget);
            continue;
        }
        const Rect frame = view->convertRectToView(view->presentationBounds(), nullptr);
        const QRect geometry(static_cast<int>(std::lround(frame.origin.x)), static_cast<int>(std::lround(frame.origin.y)),
            static_cast<int>(std::lround(frame.size.width)), static_cast<int>(std::lround(frame.size.height)));
        const bool visible = isShown(*view) && !geometry.isEmpty() && !isCovered(*view, window, frame);
        if (widget->parentWidget() != host) {
            if (!visible)
                continue;
            widget->hide();
            widget->setAttribute(Qt::WA_DontShowOnScreen, false);
            widget->setParent(host);
        }
        if (widget->geometry() != geometry)
            widget->setGeometry(geometry);
        // Shown relative to the host, which itself may not be on screen yet.
        if (visible && widget->isHidden()) {
            widget->show();
            widget->raise();
        } else if (!visible && !widget->isHidden()) {
            widget->hide();
        }
    }
}

void WebViewHost::release(void* hostWidget)
{
    auto* host = static_cast<QWidget*>(hostWidget);
    if (!host)
        return;
    for (WebView* view : WebView::liveWebViews()) {
        auto* widget = static_cast<QWidget*>(view->nativeWidget());
        if (widget && widget->parentWidget() == host)
            detach(widget);
    }
}
