#include "platform/ui/Renderer.h"

#include <cmath>
#include <optional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

bool isInvisible(const View& view)
{
    return view.isHidden() || view.presentationAlpha() <= 0;
}

// Whether `rect` (in the canvas's current coordinates) reaches into the region; everything
// reaches into no region. A pixel of margin covers antialiased edges.
bool reachesInto(const Canvas& canvas, const Rect& rect, const Rect* region)
{
    return !region || region->intersects(canvas.currentTransform().apply(rect).insetBy(-1, -1));
}

// `toDevice` maps the view's bounds coordinates to device pixels.
void collectTurned(const View& view, const AffineTransform& toDevice, std::vector<Rect>& boxes)
{
    if (isInvisible(view))
        return;
    if (toDevice.b != 0 || toDevice.c != 0) {
        boxes.push_back(toDevice.apply(view.drawnExtent()).insetBy(-2, -2));
        return;
    }
    for (const auto& child : view.subviews()) {
        const Rect bounds = child->presentationBounds();
        const Point center = child->presentationCenter();
        const AffineTransform childToDevice = child->presentationTransform()
                                                  .concat(toDevice.translated(center.x, center.y))
                                                  .translated(-bounds.size.width / 2 - bounds.origin.x,
                                                      -bounds.size.height / 2 - bounds.origin.y);
        collectTurned(*child, childToDevice, boxes);
    }
}

} // namespace

std::vector<Rect> Renderer::turnedSubtreeBoxes(View& view, double scale)
{
    std::vector<Rect> boxes;
    const Rect bounds = view.presentationBounds();
    collectTurned(view, AffineTransform::makeScale(scale, scale).translated(-bounds.origin.x, -bounds.origin.y), boxes);
    return boxes;
}

Rect Renderer::takingTurnedWhole(Rect pixelRect, const std::vector<Rect>& turned, const Rect& frame)
{
    for (bool grown = true; grown;) {
        grown = false;
        for (const Rect& box : turned) {
            const Rect inFrame = box.intersection(frame);
            if (!inFrame.intersects(pixelRect) || pixelRect.intersection(inFrame) == inFrame)
                continue;
            const Rect u = pixelRect.unionWith(inFrame);
            const double x0 = std::floor(u.minX());
            const double y0 = std::floor(u.minY());
            pixelRect = Rect::make(x0, y0, std::ceil(u.maxX()) - x0, std::ceil(u.maxY()) - y0).intersection(frame);
            grown = true;
        }
    }
    return pixelRect;
}

Picture Renderer::render(View& view, double scale)
{
    view.layoutIfNeeded();
    const Rect bounds = view.presentationBounds();
    ImageContext context(bounds.size, false, scale);
    draw(view, context.canvas());
    return context.takePicture();
}

std::optional<Picture> Renderer::renderArea(View& view, double scale, const Rect& pixelRect)
{
    view.layoutIfNeeded();
    const Size size = view.presentationBounds().size;
    const Rect whole = Rect::make(0, 0, ImageContext::pixelCount(size.width, scale), ImageContext::pixelCount(size.height, scale));
    if (pixelRect.isEmpty() || whole.intersection(pixelRect) != pixelRect)
        return std::nullopt;
    const Rect drawn = takingTurnedWhole(pixelRect, turnedSubtreeBoxes(view, scale), whole).unionWith(pixelRect);
    // The bitmap keeps the whole picture's origin: where Qt's rasteriser starts its rows changes
    // its antialiasing by a shade, so a bitmap that began at the area's top would not give the
    // same pixels. What lies outside the area is passed over and cut away.
    ImageContext context(Size {drawn.maxX() / scale, drawn.maxY() / scale}, true, scale);
    drawRoot(view, context.canvas(), &drawn);
    return context.takePicture().cropped(pixelRect);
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

void Renderer::redrawWindow(Window& window, ImageContext& context, const std::vector<Rect>& pixelRects)
{
    window.layoutIfNeeded();
    Canvas& canvas = context.canvas();
    // One rectangle at a time: see Canvas::clipToDevicePixels.
    for (const Rect& pixelRect : pixelRects) {
        canvas.save();
        canvas.clipToDevicePixels(pixelRect);
        // The ground of an opaque context, as a fresh one starts.
        canvas.fillRect(Rect{{0, 0}, context.size()}, Color::black());
        drawRoot(window, canvas, &pixelRect);
        canvas.restore();
    }
}

void Renderer::draw(View& view, Canvas& canvas)
{
    drawRoot(view, canvas, nullptr);
}

void Renderer::drawRoot(View& view, Canvas& canvas, DeviceRegion region)
{
    view.layoutIfNeeded();
    if (isInvisible(view))
        return;
    const Rect bounds = view.presentationBounds();
    canvas.save();
    canvas.translate(-bounds.origin.x, -bounds.origin.y);
    canvas.multiplyAlpha(view.presentationAlpha());
    drawSelf(view, canvas, region);
    canvas.restore();
}

void Renderer::drawTree(View& view, Canvas& canvas, DeviceRegion region)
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
    drawSelf(view, canvas, region);
    canvas.restore();
}

// In the view's bounds coordinates.
void Renderer::drawSelf(View& view, Canvas& canvas, DeviceRegion region)
{
    const Rect bounds = view.presentationBounds();
    // A clipping view keeps its subtree inside its bounds; any other view may only skip its own
    // drawing, as its subviews may reach out of it.
    if (view.clipsToBounds() && !reachesInto(canvas, bounds, region))
        return;
    const bool drawsOwn = reachesInto(canvas, view.drawnContentBounds().unionWith(bounds), region);
    const double radius = view.cornerRadius();
    canvas.save();
    if (view.clipsToBounds()) {
        if (radius > 0)
            canvas.clipToRoundedRect(bounds, radius);
        else
            canvas.clipToRect(bounds);
    }
    const Color background = view.backgroundColor();
    if (drawsOwn && !background.isClear()) {
        if (radius > 0)
            canvas.fillRoundedRect(bounds, radius, background);
        else
            canvas.fillRect(bounds, background);
    }
    if (drawsOwn)
        view.drawContent(canvas);
    // A copy: drawing must not change the tree, but a careless drawContent might.
    const auto children = view.subviews();
    for (const auto& child : children)
        drawTree(*child, canvas, region);
    if (drawsOwn)
        view.drawOverSubviews(canvas);
    canvas.restore();
    if (drawsOwn && view.borderWidth() > 0 && !view.borderColor().isClear())
        canvas.strokeRoundedRect(bounds, radius, view.borderWidth(), view.borderColor());
}
