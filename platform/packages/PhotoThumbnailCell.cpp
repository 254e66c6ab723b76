/*
 * Shows one library item's thumbnail in a grid cell over a grey placeholder. showItem binds the
 * cell to an item key and clears the picture, and setThumbnail takes only a thumbnail for that
 * key. fitThumbnail renders the thumbnail once per cell size into the picture the image view
 * shows. m_fittedSize records that size, so later layouts at the same size reuse the render.
 */
#include "platform/packages/PhotoThumbnailCell.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace {
const Color kPlaceholderColor = Color::white(0.88);
}

PhotoThumbnailCell::PhotoThumbnailCell(Rect frame)
    : CollectionViewCell(frame)
    , m_imageView(ImageView::create(Rect {{0, 0}, frame.size}))
{
    // Pictures come fitted to the cell; a thumbnail that could not be fitted still fills it.
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setBackgroundColor(kPlaceholderColor);
}

std::shared_ptr<PhotoThumbnailCell> PhotoThumbnailCell::create(Rect frame)
{
    auto cell = std::make_shared<PhotoThumbnailCell>(frame);
    cell->attachChildren();
    cell->contentView()->addSubview(cell->m_imageView);
    return cell;
}

void PhotoThumbnailCell::showItem(std::string itemKey)
{
    m_itemKey = std::move(itemKey);
    m_thumbnail.reset();
    m_imageView->setPicture(std::nullopt);
}

void PhotoThumbnailCell::setThumbnail(const std::string& itemKey, std::optional<Picture> thumbnail)
{
    // A thumbnail requested for an earlier item of a reused cell arrives with the old key and is
    // dropped here.
    if (itemKey != m_itemKey)
        return;
    m_thumbnail = std::move(thumbnail);
    m_fittedSize = {};
    if (!m_thumbnail) {
        m_imageView->setPicture(std::nullopt);
        return;
    }
    fitThumbnail();
}

void PhotoThumbnailCell::fitThumbnail()
{
    const Rect area{{0, 0}, m_imageView->bounds().size};
    if (!m_thumbnail)
        return;
    // Before the first layout the view has no size, so the thumbnail is shown unfitted.
    // m_fittedSize stays unset, so the next layout with a real size renders it.
    if (area.isEmpty()) {
        m_imageView->setPicture(m_thumbnail);
        return;
    }
    if (area.size == m_fittedSize)
        return;
    m_fittedSize = area.size;
    ImageContext context(area.size, false, Screen::mainScreen().scale());
    context.canvas().clipToRect(area);
    // In aspect fill, a 300x200 thumbnail in a 100x100 area is scaled by max(100/300, 100/200) =
    // 0.5 to 150x100, and the clip cuts the 50 points of width that fall outside.
    context.canvas().drawPicture(*m_thumbnail, ImageView::fittedRect(m_thumbnail->size(), area, ContentMode::ScaleAspectFill));
    m_imageView->setPicture(context.takePicture());
}

const std::optional<Picture>& PhotoThumbnailCell::shownPicture() const
{
    return m_imageView->picture();
}

bool PhotoThumbnailCell::hasThumbnail() const
{
    return m_imageView->picture().has_value();
}

void PhotoThumbnailCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    showItem({});
}

void PhotoThumbnailCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    m_imageView->setFrame(contentView()->bounds());
    fitThumbnail();
}
