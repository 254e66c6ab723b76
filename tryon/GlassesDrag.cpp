/*
 * Handles dragging placed glasses. touchesBegan records the start point and, when a glasses view
 * is hit, its tag. touchesMoved moves that view by the finger's step, clamps it near the face
 * centre and re-lays both temples from the rim offsets stored at placement. The screen's per-face
 * lists are indexed by the glasses tag.
 */
#include "tryon/GlassesDrag.h"

#include "platform/ui/ImageView.h"
#include "tryon/FaceListEntry.h"
#include "tryon/PlacedViews.h"
#include "tryon/TemplePlacement.h"
#include "tryon/TryGlassViewController.h"

namespace {

using Side = TemplePlacement::Side;

// A frame 200 wide may drift at most 20 from the face centre on each axis.
constexpr double kMarginPerWidth = 0.1;

// Re-aims an existing temple from the moved rim corner to its ear point; it keeps its height and
// picture.
void follow(View& photo, int tag, Side side, Point corner, const Json& ears)
{
    auto temple = PlacedViews::temple(photo, tag, side);
    const auto ear = FaceListEntry::pointAt(ears, static_cast<std::size_t>(tag));
    if (!temple || !ear)
        return;
    // The transform is cleared so frame() reports the temple's untransformed height before layOut
    // turns it again.
    temple->setTransform(AffineTransform::identity());
    const auto height = static_cast<float>(temple->frame().height());
    TemplePlacement::layOut(*temple, corner, *ear, height, side, TemplePlacement::Divisor::WholeMagnitude);
}

} // namespace

std::shared_ptr<View> GlassesDrag::imagesViewContainsPoint(const View& photo, Point point)
{
    for (const auto& child : photo.subviews())
        if (child->frame().contains(point))
            return child;
    return nullptr;
}

void GlassesDrag::touchesBegan(TryGlassViewController& screen, Point location)
{
    const auto photo = screen.tryImgView();
    const auto hit = photo ? imagesViewContainsPoint(*photo, location) : nullptr;
    screen.setStartPoint(location);
    // Temple views carry tags from kTempleTagStart up, so touching a temple selects nothing.
    if (hit && hit->tag() < PlacedViews::kTempleTagStart)
        screen.setMoveTag(hit->tag());
}

Point GlassesDrag::clamped(Point centre, Point face, float margin)
{
    // Example: centre (130, 90), face (100, 100), margin 20 gives (120, 90); y stays, being within
    // 20.
    if (centre.x - face.x > margin)
        centre.x = face.x + margin;
    if (centre.x - face.x < -margin)
        centre.x = face.x - margin;
    if (centre.y - face.y > margin)
        centre.y = face.y + margin;
    if (centre.y - face.y < -margin)
        centre.y = face.y - margin;
    return centre;
}

void GlassesDrag::touchesMoved(TryGlassViewController& screen, Point location)
{
    const Point start = screen.startPoint();
    const auto dx = static_cast<float>(location.x - start.x);
    const auto dy = static_cast<float>(location.y - start.y);
    screen.setDx(dx);
    screen.setDy(dy);
    const int tag = screen.moveTag();
    const auto photo = screen.tryImgView();
    if (tag == TryGlassViewController::kNoneSelectedTag || !photo || tag < 0)
        return;
    const auto glass = PlacedViews::withTag(*photo, tag);
    const auto index = static_cast<std::size_t>(tag);
    const auto upperLeft = FaceListEntry::pointAt(screen.newupleftArr(), index);
    // A move is ignored once the finger leaves the frame; the start point then stays, so the next
    // step inside counts from the last accepted point.
    if (!glass || !upperLeft || !glass->frame().contains(location))
        return;

    glass->setCenter({ glass->center().x + dx, glass->center().y + dy });
    screen.setStartPoint(location);
    if (const auto face = FaceListEntry::pointAt(screen.firstCenterArr(), index)) {
        const auto margin = static_cast<float>(kMarginPerWidth * glass->frame().width());
        glass->setCenter(clamped(glass->center(), *face, margin));
    }

    // Corner offsets were stored relative to the rotated view's frame origin at placement, so
    // adding them to the moved origin gives the moved corners.
    const Point origin = glass->frame().origin;
    follow(*photo, tag, Side::Left, { origin.x + upperLeft->x, origin.y + upperLeft->y }, screen.earLArr());
    if (const auto upperRight = FaceListEntry::pointAt(screen.newuprightArr(), index))
        follow(*photo, tag, Side::Right, { origin.x + upperRight->x, origin.y + upperRight->y }, screen.earRArr());
}
