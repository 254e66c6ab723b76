/*
 * Computes where a temple band goes between a frame corner and an ear point. The side decides the
 * direction in which the differences are taken, and the divisor mode decides what the slope
 * divides by. layOut then applies size, centre and rotation to the view.
 */
#include "tryon/TemplePlacement.h"

#include <cmath>

#include "platform/ui/View.h"
#include "tryon/SlopeAngle.h"

bool TemplePlacement::earOutside(Point corner, Point ear, Side side)
{
    return side == Side::Left ? ear.x < corner.x : ear.x > corner.x;
}

double TemplePlacement::angle(Point corner, Point ear, Side side, Divisor divisor)
{
    const double dy = side == Side::Left ? corner.y - ear.y : ear.y - corner.y;
    const double dx = side == Side::Left ? corner.x - ear.x : ear.x - corner.x;
    // WholeMagnitude drops the fraction and the sign: a dx of -12.7 divides as 12.
    const double by = divisor == Divisor::Exact ? dx : std::abs(std::trunc(dx));
    return SlopeAngle::of(dy, by);
}

void TemplePlacement::layOut(View& temple, Point corner, Point ear, float height, Side side, Divisor divisor)
{
    const float width = static_cast<float>(std::hypot(corner.x - ear.x, corner.y - ear.y));
    // The transform is cleared first so that bounds and centre are set on an unrotated view; the
    // rotation goes on last.
    temple.setTransform(AffineTransform::identity());
    temple.setBounds(Rect::make(0, 0, width, height));
    temple.setCenter({ (corner.x + ear.x) / 2, (corner.y + ear.y) / 2 + height / 2.0 });
    temple.setTransform(AffineTransform::makeRotation(static_cast<float>(angle(corner, ear, side, divisor))));
}

Picture TemplePlacement::pictureFor(const Picture& temple, Side side)
{
    const Picture shown = side == Side::Left ? temple.withOrientation(PictureOrientation::UpMirrored) : temple;
    return shown.withScale(1);
}
