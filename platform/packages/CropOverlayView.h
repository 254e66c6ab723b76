#pragma once

#include <functional>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/CropGeometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The crop editor's working area: the picture scaled to fit on a dark ground, everything outside
// the crop rectangle dimmed, the rectangle outlined with marks at its corners. A finger (the
// mouse) moves the rectangle by its inside and resizes it by its edges and corners.
//
// The crop rectangle is kept in the picture's size units; the view maps it onto the fitted picture.
class CropOverlayView : public View {
public:
    // How far from an edge or a corner, in points, a finger still takes hold of it.
    static constexpr double kHandleReach = 22;
    static constexpr double kMargin = 20;

    explicit CropOverlayView(Rect frame = {});
    static std::shared_ptr<CropOverlayView> create(Rect frame = {});

    [[nodiscard]] const std::optional<Picture>& picture() const { return m_picture; }
    void setPicture(std::optional<Picture> picture);
    [[nodiscard]] Rect cropRect() const { return m_cropRect; }
    // Shows `rect` as it is; the owner keeps it inside the picture.
    void setCropRect(const Rect& rect);
    // Space kept clear around the picture (the bars above it), besides the margin.
    [[nodiscard]] EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(EdgeInsets insets);
    // The smallest side a drag leaves, in points on screen.
    void setMinimumSide(double points) { m_minimumSide = points; }

    // Runs after every change a drag makes, with the new rectangle (picture units).
    void setCropRectChangedHandler(std::function<void(const Rect&)> handler) { m_changed = std::move(handler); }

    // Where the picture is drawn, and the crop rectangle on screen, in this view's coordinates.
    [[nodiscard]] Rect pictureFrame() const;
    [[nodiscard]] Rect cropFrame() const;

    void drawContent(Canvas& canvas) override;
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

private:
    // Points on screen per picture unit.
    [[nodiscard]] double displayScale() const;

    std::optional<Picture> m_picture;
    Rect m_cropRect;
    EdgeInsets m_contentInsets;
    double m_minimumSide = 40;
    std::function<void(const Rect&)> m_changed;

    CropHandle m_handle = CropHandle::None;
    Point m_dragStart;
    Rect m_rectAtDragStart;
};
