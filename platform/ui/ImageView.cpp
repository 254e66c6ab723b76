/*
 * Shows an optional picture and an optional highlighted one, placing whichever is shown by
 * fittedRect under the content mode. Each setter damages the drawn area before changing its field
 * and asks for display after, so the old and the new footprint are both redrawn. drawContent and
 * drawnContentBounds both go through shownPicture and fittedRect, so what is drawn and what is
 * reported as drawn agree.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

ImageView::ImageView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

std::shared_ptr<ImageView> ImageView::create(Rect frame)
{
    return std::make_shared<ImageView>(frame);
}

std::shared_ptr<ImageView> ImageView::create(std::optional<Picture> picture)
{
    // An empty optional gives a zero-sized frame; setPicture still runs, so the view is damaged
    // and marked for display.
    Size size = picture ? picture->size() : Size {};
    auto view = create(Rect {{0, 0}, size});
    view->setPicture(std::move(picture));
    return view;
}

void ImageView::setPicture(std::optional<Picture> picture)
{
    // Damage comes first, while the old picture still decides what was drawn.
    damageDrawnArea();
    m_picture = std::move(picture);
    setNeedsDisplay();
}

void ImageView::setHighlightedPicture(std::optional<Picture> picture)
{
    damageDrawnArea();
    m_highlightedPicture = std::move(picture);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    // Unchanged state returns early, skipping damage and redraw; the other setters do not check
    // this way.
    if (m_highlighted == highlighted)
        return;
    damageDrawnArea();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode)
{
    damageDrawnArea();
    m_contentMode = mode;
    setNeedsDisplay();
}

const std::optional<Picture>& ImageView::shownPicture() const
{
    // The highlighted picture is used only when the flag is set and that picture exists; otherwise
    // the normal one, which may itself be empty.
    if (m_highlighted && m_highlightedPicture)
        return m_highlightedPicture;
    return m_picture;
}

Rect ImageView::fittedRect(Size pictureSize, const Rect& bounds, ContentMode mode)
{
    const double pw = pictureSize.width;
    const double ph = pictureSize.height;
    const double bx = bounds.origin.x;
    const double by = bounds.origin.y;
    const double bw = bounds.size.width;
    const double bh = bounds.size.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A zero or negative picture dimension would divide by zero below, so the bounds are used
        // as they are.
        if (pw <= 0 || ph <= 0)
            return bounds;
        const double sx = bw / pw;
        const double sy = bh / ph;
        // Example: a 200×100 picture in 100×100 bounds at the origin gives sx 0.5 and sy 1; fit
        // takes 0.5 for a 100×50 rect at (0,25), fill takes 1 for a 200×100 rect at (-50,0).
        const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const double w = pw * s;
        const double h = ph * s;
        return Rect::make(bx + (bw - w) / 2, by + (bh - h) / 2, w, h);
    }
    case ContentMode::Center:
        // The unscaled modes keep the picture size; the offsets go negative when the picture is
        // larger than the bounds.
        return Rect::make(bx + (bw - pw) / 2, by + (bh - ph) / 2, pw, ph);
    case ContentMode::Top:
        return Rect::make(bx + (bw - pw) / 2, by, pw, ph);
    case ContentMode::Bottom:
        return Rect::make(bx + (bw - pw) / 2, by + bh - ph, pw, ph);
    case ContentMode::Left:
        return Rect::make(bx, by + (bh - ph) / 2, pw, ph);
    case ContentMode::Right:
        return Rect::make(bx + bw - pw, by + (bh - ph) / 2, pw, ph);
    case ContentMode::TopLeft:
        return Rect::make(bx, by, pw, ph);
    case ContentMode::TopRight:
        return Rect::make(bx + bw - pw, by, pw, ph);
    case ContentMode::BottomLeft:
        return Rect::make(bx, by + bh - ph, pw, ph);
    case ContentMode::BottomRight:
        return Rect::make(bx + bw - pw, by + bh - ph, pw, ph);
    }
    return bounds;
}

Size ImageView::sizeThatFits(Size) const
{
    // Measures the normal picture even while a highlighted one is shown, and ignores the offered
    // size.
    return m_picture ? m_picture->size() : Size {};
}

void ImageView::drawContent(Canvas& canvas)
{
    const auto& picture = shownPicture();
    if (!picture)
        return;
    // Aspect-fill and the unscaled modes may reach past the bounds; clipsToBounds cuts them.
    canvas.drawPicture(*picture, fittedRect(picture->size(), bounds(), m_contentMode));
}

Rect ImageView::drawnContentBounds() const
{
    const auto& picture = shownPicture();
    if (!picture)
        return View::drawnContentBounds();
    // Unioned with the base view's result so the base view's own drawn area is still covered.
    return fittedRect(picture->size(), bounds(), m_contentMode).unionWith(View::drawnContentBounds());
}
