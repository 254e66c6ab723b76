#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

class CollectionView;

// A collection view's delegate also hears its scroll view calls.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView, IndexPath indexPath) { }
};
