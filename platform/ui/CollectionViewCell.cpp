#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/CollectionView.h"

CollectionViewCell::CollectionViewCell(Rect frame)
    : View(frame)
    , m_contentView(View::create(Rect {{0, 0}, frame.size}))
{
}

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(Rect frame)
{
    auto cell = std::make_shared<CollectionViewCell>(frame);
    cell->attachChildren();
    return cell;
}

// A constructor cannot hand out the view's shared pointer, so the content view joins it here.
// Cells of subclasses made without create() get it when their collection view takes them.
void CollectionViewCell::attachChildren()
{
    if (m_contentView->superview().get() != this)
        insertSubview(m_contentView, 0);
}

void CollectionViewCell::prepareForReuse()
{
    m_highlighted = false;
    m_selected = false;
}

// Touches go on up the chain too. A finger that moves away becomes the collection view's drag, and
// this cell then gets touchesCancelled.
void CollectionViewCell::touchesBegan(const TouchSet& touches)
{
    m_highlighted = true;
    View::touchesBegan(touches);
}

void CollectionViewCell::touchesEnded(const TouchSet& touches)
{
    auto protector = shared_from_this();
    const bool tapped = m_highlighted;
    m_highlighted = false;
    View::touchesEnded(touches);
    if (tapped) {
        if (auto collection = m_collectionView.lock())
            collection->cellWasTapped(*this);
    }
}

void CollectionViewCell::touchesCancelled(const TouchSet& touches)
{
    m_highlighted = false;
    View::touchesCancelled(touches);
}

void CollectionViewCell::layoutSubviews()
{
    attachChildren();
    m_contentView->setFrame(Rect {{0, 0}, bounds().size});
}
