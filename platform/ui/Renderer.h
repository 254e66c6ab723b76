#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

class Canvas;
class ImageContext;
class View;
class Window;

// Draws view trees: the one drawing path for the window on screen and for every "render this view
// into a picture". It lays the tree out first and draws the presentation values, so a running
// animation shows where it is now.
//
// Each view: save; move to its centre, apply its transform, move to its bounds' top-left corner
// (bounds origin subtracted); multiply its alpha; clip to the (rounded) bounds when it clips;
// background (rounded); drawContent(); subviews back to front; drawOverSubviews(); border inside
// the bounds; restore. Hidden and fully transparent views are skipped with their subtrees.
class Renderer {
public:
    // The view's bounds drawn into a new picture of the bounds' size at `scale` (768 x 1024 at
    // scale 2 is 1536 x 2048 pixels), transparent where nothing is drawn.
    static Picture render(View& view, double scale);
    // The part inside `pixelRect` (whole device pixels at `scale` within the bounds, from their
    // top-left corner) of the view drawn into an opaque context of its bounds' size: the same
    // pixels as drawing all of it and cutting `pixelRect` out, for the work of drawing that part.
    // The picture is `pixelRect`'s size in pixels, at `scale`; none when `pixelRect` is empty or
    // reaches out of the bounds.
    static std::optional<Picture> renderArea(View& view, double scale, const Rect& pixelRect);
    // The view and its subtree into `canvas`, whose origin is the view's bounds' top-left corner.
    static void draw(View& view, Canvas& canvas);
    // The whole window (root view, presented views, anything on top) on an opaque black ground.
    static Picture renderWindow(Window& window, double scale);
    // Draws the window again into `context` (its kept picture, at the context's scale) inside
    // each of `pixelRects` (whole device pixels): the same pixels there as renderWindow() gives.
    // Views that show nowhere inside a rectangle are passed over for it.
    static void redrawWindow(Window& window, ImageContext& context, const std::vector<Rect>& pixelRects);

    // Device-pixel boxes (at `scale`, from the bounds' top-left corner) of the subtrees of `view`
    // drawn turned or sheared. Qt's antialiasing of such shapes depends on where a clip or the
    // bitmap's edge cuts them, so drawing a part alone must take each of them whole or not at all
    // to give the pixels of drawing everything.
    static std::vector<Rect> turnedSubtreeBoxes(View& view, double scale);
    // `pixelRect` grown until each of the `turned` boxes it touches lies wholly inside it, in whole
    // pixels within `frame` (the device pixels of the whole picture).
    [[nodiscard]] static Rect takingTurnedWhole(Rect pixelRect, const std::vector<Rect>& turned, const Rect& frame);

private:
    // What a partial redraw still draws: a device-pixel rectangle, or everything when null.
    using DeviceRegion = const Rect*;

    static void drawRoot(View& view, Canvas& canvas, DeviceRegion region);
    static void drawTree(View& view, Canvas& canvas, DeviceRegion region);
    static void drawSelf(View& view, Canvas& canvas, DeviceRegion region);
};
