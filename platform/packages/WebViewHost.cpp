#include "platform/packages/WebViewHost.h"

#include <cmath>
#include <vector>

#include <QRegion>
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

// Window rectangles of what stands in front of `target`: the shown views after it in drawing order
// that are neither its ancestors nor inside it, and that paint a background or border or take
// touches there (as a tap would reach them, not the page). The live page leaves those places to the
// drawn window, as the bar, an overlay or an alert stand over the page; a clear view that takes no
// touches leaves it alone.
void collectInFront(const View& node, const View& target, bool& passed, std::vector<Rect>& rects)
{
    if (node.isHidden() || node.presentationAlpha() < 0.01)
        return;
    if (&node == &target) {
        passed = true;
        return;
    }
    if (passed && !target.isDescendantOf(&node)) {
        const bool paints = !node.backgroundColor().isClear() || node.borderWidth() > 0;
        if (paints || node.isUserInteractionEnabled())
            rects.push_back(node.convertRectToView(node.presentationBounds(), nullptr));
    }
    for (const auto& child : node.subviews())
        collectInFront(*child, target, passed, rects);
}

// The part of the page's widget (in its own coordinates) that nothing drawn stands in front of.
QRegion uncoveredRegion(const WebView& view, Window& window, const QRect& geometry)
{
    std::vector<Rect> rects;
    bool passed = false;
    collectInFront(window, view, passed, rects);
    QRegion region(QRect(QPoint(0, 0), geometry.size()));
    for (const Rect& rect : rects) {
        const QRect covered(static_cast<int>(std::floor(rect.origin.x)) - geometry.x(),
            static_cast<int>(std::floor(rect.origin.y)) - geometry.y(),
            static_cast<int>(std::ceil(rect.size.width)) + 1, static_cast<int>(std::ceil(rect.size.height)) + 1);
        region -= covered;
    }
    return region;
}

// The page draws through child widgets of its own, so each of them is masked too.
void applyMask(QWidget& widget, const QRegion& uncovered, bool whole)
{
    const auto children = widget.findChildren<QWidget*>();
    for (QWidget* target : children) {
        if (whole)
            target->clearMask();
        else
            target->setMask(uncovered.translated(-target->mapTo(&widget, QPoint(0, 0))));
    }
    if (whole)
        widget.clearMask();
    else
        widget.setMask(uncovered);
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

void WebViewHost::place(QWidget* host, Window& window)
{
    if (!host)
        return;
    for (WebView* view : WebView::liveWebViews()) {
        QWidget* widget = view->nativeWidget();
        if (!widget)
            continue;
        const bool inWindow = view->window().get() == &window;
        if (!inWindow) {
            if (widget->parentWidget() == host)
                detach(widget);
            continue;
        }
        // The page area of the view as it is drawn now (its bounds' origin may be moving).
        const Rect shown = view->presentationBounds();
        const Rect page = view->pageRect().offsetBy(shown.minX() - view->bounds().minX(), shown.minY() - view->bounds().minY());
        const Rect frame = view->convertRectToView(page, nullptr);
        const QRect geometry(static_cast<int>(std::lround(frame.origin.x)), static_cast<int>(std::lround(frame.origin.y)),
            static_cast<int>(std::lround(frame.size.width)), static_cast<int>(std::lround(frame.size.height)));
        const QRegion uncovered = geometry.isEmpty() ? QRegion() : uncoveredRegion(*view, window, geometry);
        // Until the engine has drawn the page the window shows its place white (WebView), never a
        // widget that has nothing to show yet.
        const bool visible = view->hasDrawnPage() && isShown(*view) && !uncovered.isEmpty();
        if (widget->parentWidget() != host) {
            if (!visible)
                continue;
            widget->hide();
            widget->setAttribute(Qt::WA_DontShowOnScreen, false);
            widget->setParent(host);
        }
        if (widget->geometry() != geometry)
            widget->setGeometry(geometry);
        if (visible)
            applyMask(*widget, uncovered, uncovered == QRegion(QRect(QPoint(0, 0), geometry.size())));
        // Shown relative to the host, which itself may not be on screen yet.
        if (visible && widget->isHidden()) {
            widget->show();
            widget->raise();
        } else if (!visible && !widget->isHidden()) {
            widget->hide();
        }
    }
}

void WebViewHost::release(QWidget* host)
{
    if (!host)
        return;
    for (WebView* view : WebView::liveWebViews()) {
        QWidget* widget = view->nativeWidget();
        if (widget && widget->parentWidget() == host)
            detach(widget);
    }
}
