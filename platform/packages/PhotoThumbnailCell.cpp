#include "platform/packages/PhotoThumbnailCell.h"

#include "platform/ui/ImageView.h"

namespace {
const Color kPlaceholderColor = Color::white(0.88);
}

PhotoThumbnailCell::PhotoThumbnailCell(Rect frame)
    : CollectionViewCell(frame)
    , m_imageView(ImageView::create(Rect {{0, 0}, frame.size}))
{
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
    m_imageView->setPicture(std::nullopt);
}

void PhotoThumbnailCell::setThumbnail(const std::string& itemKey, std::optional<Picture> thumbnail)
{
    if (itemKey == m_itemKey)
        m_imageView->setPicture(std::move(thumbnail));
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
}
