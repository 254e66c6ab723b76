#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Picture.h"
#include "platform/ui/View.h"

// How a picture is fitted into an image view's bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Shows a picture, fitted by its content mode. Like the tablet's, it takes no touches unless told
// to, so touches fall through to what lies beneath it.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    static std::shared_ptr<ImageView> create(Rect frame = {});
    // Sized to the picture, at the origin.
    static std::shared_ptr<ImageView> create(std::optional<Picture> picture);

    [[nodiscard]] const std::optional<Picture>& picture() const { return m_picture; }
    void setPicture(std::optional<Picture> picture);
    // Shown instead of the picture while highlighted, when set.
    [[nodiscard]] const std::optional<Picture>& highlightedPicture() const { return m_highlightedPicture; }
    void setHighlightedPicture(std::optional<Picture> picture);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    [[nodiscard]] ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Where a picture of `pictureSize` lands in `bounds` under `mode`.
    [[nodiscard]] static Rect fittedRect(Size pictureSize, const Rect& bounds, ContentMode mode);

    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawContent(Canvas& canvas) override;
    // Aspect-fill and the unscaled modes may reach past the bounds.
    [[nodiscard]] Rect drawnContentBounds() const override;

private:
    [[nodiscard]] const std::optional<Picture>& shownPicture() const;

    std::optional<Picture> m_picture;
    std::optional<Picture> m_highlightedPicture;
    bool m_highlighted = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};
