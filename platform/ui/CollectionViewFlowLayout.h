#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ScrollView.h"

enum class CollectionScrollDirection { Vertical };

// Lays items of one size out in rows that fill the width, row under row, section under section.
// Each row holds as many items as fit with the minimum spacing between them; the room left over
// goes evenly into the gaps of the row (a row of one item keeps it at the left inset).
class CollectionViewFlowLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create() { return std::make_shared<CollectionViewFlowLayout>(); }

    [[nodiscard]] Size itemSize() const { return m_itemSize; }
    void setItemSize(Size size) { m_itemSize = size; }
    [[nodiscard]] EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(EdgeInsets inset) { m_sectionInset = inset; }
    // Between rows.
    [[nodiscard]] double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double spacing) { m_minimumLineSpacing = spacing; }
    // Between the items of a row.
    [[nodiscard]] double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double spacing) { m_minimumInteritemSpacing = spacing; }
    [[nodiscard]] CollectionScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(CollectionScrollDirection direction) { m_scrollDirection = direction; }

    struct Result {
        // Item frames per section, in content coordinates.
        std::vector<std::vector<Rect>> frames;
        Size contentSize;
    };
    // The frames of sections with these item counts in a view `width` wide.
    [[nodiscard]] Result layout(double width, const std::vector<int>& itemCounts) const;
    // How many items one row holds in a view `width` wide (at least one).
    [[nodiscard]] int itemsPerRow(double width) const;

private:
    Size m_itemSize {50, 50};
    EdgeInsets m_sectionInset;
    double m_minimumLineSpacing = 10;
    double m_minimumInteritemSpacing = 10;
    CollectionScrollDirection m_scrollDirection = CollectionScrollDirection::Vertical;
};
