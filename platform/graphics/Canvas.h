#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/TextLayout.h"

class ImageContext;

// Draws into an image context's bitmap in points: antialiased, pictures smoothly scaled.
// Transform, clip and alpha are state that save() and restore() keep.
class Canvas {
public:
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    // Point to device-pixel transform in effect.
    [[nodiscard]] AffineTransform currentTransform() const;
    void clipToRect(const Rect& rect);
    void clipToRoundedRect(const Rect& rect, double radius);
    // Limits drawing to the whole device pixels inside `pixelRect`, which the transform does not
    // move, until the matching restore(). One rectangle, not a region: under a region Qt scales
    // antialiased edges' coverage once more, so they would come out a shade off.
    void clipToDevicePixels(const Rect& pixelRect);
    // Multiplies the alpha of everything drawn until the matching restore().
    void multiplyAlpha(double alpha);

    // Every pixel of the rectangle becomes the colour, transparency included.
    void clearRect(const Rect& rect);
    void fillRect(const Rect& rect, const Color& color);
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    // A layer border: the stroke lies wholly inside the rectangle.
    void strokeRoundedRect(const Rect& rect, double radius, double width, const Color& color);
    void fillEllipse(const Rect& rect, const Color& color);
    void strokeEllipse(const Rect& rect, double width, const Color& color);
    void strokeLine(Point from, Point to, double width, const Color& color);
    void fillPolygon(const std::vector<Point>& points, const Color& color);
    // Fits the picture as displayed (its orientation tag applied) into `dest`.
    void drawPicture(const Picture& picture, const Rect& dest);
    // Lines laid out by TextLayout, from the top of `rect`; maxLines 0 allows any number.
    void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
        TextAlignment alignment = TextAlignment::Left, int maxLines = 0,
        LineBreakMode mode = LineBreakMode::TruncateTail);
    // Lines laid out beforehand (by TextLayout::lines within `rect`'s size), drawn as drawText
    // would draw them: for views that keep their layout between frames.
    void drawTextLines(const std::vector<TextLayout::Line>& lines, const Rect& rect, const Font& font,
        const Color& color, TextAlignment alignment, LineBreakMode mode);

    // The painter state; only this library can make one.
    struct Impl;
    explicit Canvas(std::unique_ptr<Impl> impl);

private:
    friend class ImageContext;

    std::unique_ptr<Impl> m_impl;
};
