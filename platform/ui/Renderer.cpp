#include "platform/ui/Renderer.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

bool isInvisible(const View& view)
{
    return view.isHidden() || view.presentationAlpha() <= 0;
}

} // namespace

Picture Renderer::render(View& view, double scale)
{
    view.layoutIfNeeded();
    const Rect bounds = view.presentationBounds();
    ImageContext context(bounds.size, false, scale);
    draw(view, context.canvas());
    return context.takePicture();
}

Picture Renderer::renderWindow(Window& window, double scale)
{
    window.layoutIfNeeded();
    const Rect bounds = window.presentationBounds();
    // An opaque context starts black, which is what shows where no view draws.
    ImageContext context(bounds.size, true, scale);
    draw(window, context.canvas());
    return context.takePicture();
}

void Renderer::draw(View& view, Canvas& canvas)
{
    view.layoutIfNeeded();
    if (isInvisible(view))
        return;
    const Rect bounds = view.presentationBounds();
    canvas.save();
    canvas.translate(-bounds.origin.x, -bounds.origin.y);
    canvas.multiplyAlpha(view.presentationAlpha());
    drawSelf(view, canvas);
    canvas.restore();
}

void Renderer::drawTree(View& view, Canvas& canvas)
{
    if (isInvisible(view))
        return;
    const Rect bounds = view.presentationBounds();
    const Point center = view.presentationCenter();
    const AffineTransform transform = view.presentationTransform();
    canvas.save();
    canvas.translate(center.x, center.y);
    if (!transform.isIdentity())
        canvas.concat(transform);
    canvas.translate(-bounds.size.width / 2 - bounds.origin.x, -bounds.size.height / 2 - bounds.origin.y);
    canvas.multiplyAlpha(view.presentationAlpha());
    drawSelf(view, canvas);
    canvas.restore();
}

// In the view's bounds coordinates.
void Renderer::drawSelf(View& view, Canvas& canvas)
{
    const Rect bounds = view.presentationBounds();
    const double radius = view.cornerRadius();
    canvas.save();
    if (view.clipsToBounds()) {
        if (radius > 0)
            canvas.clipToRoundedRect(bounds, radius);
        else
            canvas.clipToRect(bounds);
    }
    const Color background = view.backgroundColor();
    if (!background.isClear()) {
        if (radius > 0)
            canvas.fillRoundedRect(bounds, radius, background);
        else
            canvas.fillRect(bounds, background);
    }
    view.drawContent(canvas);
    // A copy: drawing must not change the tree, but a careless drawContent might.
    const auto children = view.subviews();
    for (const auto& child : children)
        drawTree(*child, canvas);
    view.drawOverSubviews(canvas);
    canvas.restore();
    if (view.borderWidth() > 0 && !view.borderColor().isClear())
        canvas.strokeRoundedRect(bounds, radius, view.borderWidth(), view.borderColor());
}
