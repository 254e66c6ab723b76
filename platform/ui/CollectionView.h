#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/ScrollView.h"

// A scrolling grid of items placed by a flow layout. Only the items in view have cells; a cell that
// scrolls out goes back to the pool of its reuse identifier. Cells of an identifier are made by
// the class factory or from the layout file registered for it.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    static std::shared_ptr<CollectionView> create(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);

    [[nodiscard]] const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);

    [[nodiscard]] std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    [[nodiscard]] std::shared_ptr<CollectionViewDelegate> collectionDelegate() const
    {
        return m_collectionDelegate.lock();
    }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // New cells of `identifier` come from `factory`.
    void registerClass(CellFactory factory, const std::string& identifier);
    // New cells of `identifier` are built from resources/layouts/<layoutName>.json: a root of kind
    // "CollectionViewCell" becomes the cell (made by `factory` when given); any other root goes into
    // a new cell's content view. The layout's root frame sets the cell's size.
    void registerLayout(const std::string& layoutName, const std::string& identifier, CellFactory factory = {});
    // A pooled cell of the identifier, or a new one; null for an identifier never registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

    // Asks the data source everything again; the cells in view go back to their pools.
    void reloadData();
    [[nodiscard]] int numberOfSections();
    [[nodiscard]] int numberOfItemsInSection(int section);
    // The item's frame in content coordinates; empty when there is no such item.
    [[nodiscard]] Rect frameForItem(IndexPath indexPath);
    [[nodiscard]] std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    [[nodiscard]] std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleItems() const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;

    void layoutSubviews() override;

private:
    friend class CollectionViewCell;

    struct Registration {
        CellFactory factory;
        std::string layoutName;
    };

    void ensureLayout();
    void computeLayout();
    std::shared_ptr<CollectionViewCell> makeCell(const Registration& registration) const;
    void cellWasTapped(CollectionViewCell& cell);

    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_collectionDelegate;
    std::map<std::string, Registration> m_registrations;
    ReusableCellPool<CollectionViewCell> m_cells;
    std::vector<std::vector<Rect>> m_frames;
    bool m_needsReload = true;
    double m_layoutWidth = -1;
};
