#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class ImageView;

// The glasses grid's cell: one thumbnail. Its look comes from the layout file "GlassListCell",
// whose picture view carries the tag 1 (the grid finds it by that tag) and fills glassIMgView.
class GlassListCell : public CollectionViewCell {
public:
    static constexpr const char* kLayoutName = "GlassListCell";
    static constexpr int kPictureTag = 1;

    explicit GlassListCell(Rect frame = {});
    // A bare cell (the base's set-up only).
    static std::shared_ptr<GlassListCell> create(Rect frame = {});
    // A cell built from the layout file, sized by it, with its outlets connected. Without the
    // file the cell is bare.
    static std::shared_ptr<GlassListCell> createFromLayout();

    [[nodiscard]] const std::shared_ptr<ImageView>& glassIMgView() const { return m_glassIMgView; }
    void setGlassIMgView(std::shared_ptr<ImageView> view) { m_glassIMgView = std::move(view); }

private:
    std::shared_ptr<ImageView> m_glassIMgView;
};
