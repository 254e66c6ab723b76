#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

// A controller whose view is a collection view with the given flow layout, made in code at the
// screen's size; the controller is its data source and delegate.
class CollectionViewController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit CollectionViewController(std::shared_ptr<CollectionViewFlowLayout> layout);

    // Loads the view on first use.
    std::shared_ptr<CollectionView> collectionView();
    [[nodiscard]] const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }

    void loadView() override;

    int numberOfItemsInSection(CollectionView& collectionView, int section) override { return 0; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
        IndexPath indexPath) override
    {
        return nullptr;
    }

private:
    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::shared_ptr<CollectionView> m_collectionView;
};
