/*
 * Makes its collection view only when the view is first loaded, at the main screen's size and
 * resizing with its parent. The controller then becomes its data source and delegate through weak
 * pointers, so the view does not keep the controller alive.
 */
#include "platform/ui/CollectionViewController.h"

#include "platform/ui/Screen.h"

CollectionViewController::CollectionViewController(std::shared_ptr<CollectionViewFlowLayout> layout)
    : m_layout(layout ? std::move(layout) : CollectionViewFlowLayout::create())
{
}

std::shared_ptr<CollectionView> CollectionViewController::collectionView()
{
    // Calling view() runs loadView on first use, so m_collectionView is set before it is returned.
    view();
    return m_collectionView;
}

void CollectionViewController::loadView()
{
    m_collectionView = CollectionView::create(Screen::mainScreen().bounds(), m_layout);
    m_collectionView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(m_collectionView);
    auto self = sharedFromThis<CollectionViewController>();
    m_collectionView->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
}
