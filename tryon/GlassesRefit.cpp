/*
 * Re-fits already placed glasses to a new frame picture. refit picks the glasses views to change
 * from the screen's selection tag. For each one, refitOne resizes it from the screen's recorded
 * width list, rescans the picture's rim corners, turns them by the recorded tilt and writes the
 * upper ones back into the screen's corner lists, then lays the two temple views against the
 * recorded ear points. A glasses view's tag is its index into all these per-face lists, so it must
 * stay the index the placement gave it.
 */
#include "tryon/GlassesRefit.h"

#include "platform/ui/ImageView.h"
#include "services/KQUtil.h"
#include "tryon/CornerRotation.h"
#include "tryon/FaceListEntry.h"
#include "tryon/ImageGetPixelColor.h"
#include "tryon/PlacedViews.h"
#include "tryon/TemplePlacement.h"
#include "tryon/TryGlassViewController.h"

namespace {

using Side = TemplePlacement::Side;

Point plus(Point a, Point b) { return { a.x + b.x, a.y + b.y }; }
Point minus(Point a, Point b) { return { a.x - b.x, a.y - b.y }; }

} // namespace

void GlassesRefit::refit(TryGlassViewController& screen, const std::optional<Picture>& frame,
    const std::optional<Picture>& temple)
{
    const auto photo = screen.tryImgView();
    // A frame of zero width counts as no frame, since refitOne divides the picture's height by its
    // width.
    const bool framed = frame && frame->size().width > 0;
    if (framed && photo) {
        if (screen.moveTag() == TryGlassViewController::kNoneSelectedTag) {
            if (temple) {
                // A copy: the loop must not see the order change under it.
                const auto children = photo->subviews();
                for (const auto& child : children) {
                    auto glass = std::dynamic_pointer_cast<ImageView>(child);
                    // Only image views tagged below the temple range are glasses; their temple
                    // views are reached through them in refitOne, not by this loop.
                    if (glass && glass->tag() < PlacedViews::kTempleTagStart)
                        refitOne(screen, *glass, Mode::Every, *frame, temple);
                }
            }
        } else if (auto glass = PlacedViews::withTag(*photo, screen.moveTag())) {
            refitOne(screen, *glass, Mode::Selected, *frame, temple);
        }
    }
    KQUtil::removeProgressHUB(screen.view());
}

void GlassesRefit::refitOne(TryGlassViewController& screen, ImageView& glass, Mode mode, const Picture& frame,
    const std::optional<Picture>& temple)
{
    // The tag is the index into the screen's per-face lists, and a negative one cannot be used as
    // an index.
    const int tag = glass.tag();
    if (tag < 0)
        return;
    const auto index = static_cast<std::size_t>(tag);
    const auto width = FaceListEntry::numberAt(screen.faceWArr(), index);
    const auto tilt = FaceListEntry::numberAt(screen.trangArr(), index);
    const auto centre = FaceListEntry::pointAt(screen.firstCenterArr(), index);
    // If any recorded value is missing, the view is left unchanged and the screen's current width
    // and tilt are not touched.
    if (!width || !tilt || !centre)
        return;
    // The screen's current width and tilt end up holding the last view re-fitted; in the
    // every-view case, that is the last glasses child in subview order.
    screen.setFaceWidth(*width);
    screen.setTrangle(*tilt);

    // The rotation is cleared first so that the size set and the frame read below are the
    // unrotated ones.
    glass.setTransform(AffineTransform::identity());
    // For example, a 300 x 120 picture gives a ratio of 0.4, so a recorded width of 150 gives a
    // 150 x 60 view.
    const double ratio = frame.size().height / frame.size().width;
    if (mode == Mode::Every) {
        glass.setFrame(Rect { glass.frame().origin, { *width, *width * ratio } });
    } else {
        const Point kept = glass.center();
        // Setting the frame moves the centre, so the centre is saved before and put back after.
        glass.setFrame(Rect::make(0, 0, *width, *width * ratio));
        glass.setCenter(kept);
    }

    const Rect unrotated = glass.frame();
    // The scans give points within the view's own size; adding the unrotated origin moves them
    // onto the photo view, e.g. (10, 5) at origin (40, 80) becomes (50, 85).
    const auto scanned = [&](Point p) { return plus(p, unrotated.origin); };
    const Point upperLeft = scanned(ImageGetPixelColor::getPixelPointInImageLeft(frame, unrotated.size));
    const Point upperRight = scanned(ImageGetPixelColor::getPixelPointInImageRight(frame, unrotated.size));
    const Point lowerLeft = scanned(ImageGetPixelColor::getPixelPointInImageLowLeft(frame, unrotated.size));
    const Point lowerRight = scanned(ImageGetPixelColor::getPixelPointInImageLowRight(frame, unrotated.size));

    glass.setTransform(AffineTransform::makeRotation(*tilt));
    glass.setPicture(frame);

    // The corners are turned by the same tilt about the recorded face centre; only the y of each
    // lower corner is kept, to measure the temple's height.
    const Point turnedUpperLeft = CornerRotation::rotate(upperLeft, *centre, *tilt);
    const Point turnedUpperRight = CornerRotation::rotate(upperRight, *centre, *tilt);
    const double turnedLowerLeftY = CornerRotation::rotate(lowerLeft, *centre, *tilt).y;
    const double turnedLowerRightY = CornerRotation::rotate(lowerRight, *centre, *tilt).y;
    // The upper corners are stored relative to the frame origin read after the rotation is set.
    const Point origin = glass.frame().origin;
    FaceListEntry::replace(screen.newupleftArr(), index, FaceListEntry::pointText(minus(turnedUpperLeft, origin)));
    FaceListEntry::replace(screen.newuprightArr(), index, FaceListEntry::pointText(minus(turnedUpperRight, origin)));

    if (!temple)
        return;
    const auto photo = screen.tryImgView();
    if (!photo)
        return;
    const auto divisor = mode == Mode::Every ? TemplePlacement::Divisor::Exact : TemplePlacement::Divisor::WholeMagnitude;
    struct SideParts {
        Side side;
        Point corner;
        double lowerY;
        const Json& ears;
    };
    // Both sides share one loop body, with the turned upper corner, the turned lower y and the
    // screen's ear list for each side.
    for (const SideParts& part : { SideParts { Side::Left, turnedUpperLeft, turnedLowerLeftY, screen.earLArr() },
             SideParts { Side::Right, turnedUpperRight, turnedLowerRightY, screen.earRArr() } }) {
        auto view = PlacedViews::temple(*photo, tag, part.side);
        const auto ear = FaceListEntry::pointAt(part.ears, index);
        // A side without a temple view or an ear point is skipped, and the other side still goes
        // ahead.
        if (!view || !ear)
            continue;
        // The height is the lower corner's y minus the upper corner's y: for example, 130 - 85 =
        // 45.
        TemplePlacement::layOut(*view, part.corner, *ear, static_cast<float>(part.lowerY - part.corner.y), part.side,
            divisor);
        view->setPicture(TemplePlacement::pictureFor(*temple, part.side));
    }
}
