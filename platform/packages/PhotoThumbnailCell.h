#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Picture.h"
#include "platform/ui/CollectionViewCell.h"

class ImageView;

// A square of the photo library's grid: the thumbnail filling it (cut to the square), on a grey
// placeholder until the thumbnail is there.
class PhotoThumbnailCell : public CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoThumbnailCell";

    explicit PhotoThumbnailCell(Rect frame = {});
    static std::shared_ptr<PhotoThumbnailCell> create(Rect frame = {});

    // The picture the cell stands for now (PhotoLibraryItem::versionKey()); a thumbnail that
    // arrives for another one is not shown.
    [[nodiscard]] const std::string& itemKey() const { return m_itemKey; }
    // Starts showing the placeholder for `itemKey`.
    void showItem(std::string itemKey);
    // Shows the thumbnail when it is for the item shown now.
    void setThumbnail(const std::string& itemKey, std::optional<Picture> thumbnail);
    [[nodiscard]] bool hasThumbnail() const;

    void prepareForReuse() override;
    void layoutSubviews() override;

    // What the cell draws: the thumbnail cut and scaled to the cell's size in pixels once, so a
    // frame of the grid copies it instead of scaling it again; none before a thumbnail came.
    [[nodiscard]] const std::optional<Picture>& shownPicture() const;

private:
    // Fits m_thumbnail to the current size, unless it already fits.
    void fitThumbnail();

    std::shared_ptr<ImageView> m_imageView;
    std::optional<Picture> m_thumbnail;
    Size m_fittedSize;
    std::string m_itemKey;
};
