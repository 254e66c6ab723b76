/*
 * The interface a collection view asks for its items: an item count per section and a cell per
 * index path must be given, while the section count defaults to one.
 */
#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

class CollectionView;
class CollectionViewCell;

// What a collection view asks for its items.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // Usually collectionView.dequeueReusableCell(identifier, indexPath).
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
        IndexPath indexPath) = 0;
};
