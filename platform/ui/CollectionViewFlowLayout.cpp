/*
 * Places same-size items in rows of a fixed count, spreading each row's spare width over its gaps,
 * and stacks rows and sections downward with insets around each section. The content is as wide as
 * the view and as tall as the last section's bottom.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

int CollectionViewFlowLayout::itemsPerRow(double width) const
{
    const double available = width - m_sectionInset.left - m_sectionInset.right;
    const double pitch = m_itemSize.width + m_minimumInteritemSpacing;
    // A pitch of zero or less would make the division meaningless, so one item goes in each row.
    if (pitch <= 0)
        return 1;
    // A small tolerance keeps rows that fit exactly from losing an item to rounding.
    return std::max(1, static_cast<int>(std::floor((available + m_minimumInteritemSpacing + 1e-9) / pitch)));
}

CollectionViewFlowLayout::Result CollectionViewFlowLayout::layout(double width, const std::vector<int>& itemCounts) const
{
    Result result;
    const double available = width - m_sectionInset.left - m_sectionInset.right;
    const int perRow = itemsPerRow(width);
    // For the same numbers the gap is (300 - 250) / 4 = 12.5, which fills the row exactly.
    const double gap = perRow > 1 ? std::max(m_minimumInteritemSpacing, (available - perRow * m_itemSize.width) / (perRow - 1))
                                  : 0;
    double y = 0;
    for (int count : itemCounts) {
        std::vector<Rect> frames;
        y += m_sectionInset.top;
        const int items = std::max(0, count);
        // Rows round up: 7 items at 5 per row take 2 rows.
        const int rows = (items + perRow - 1) / perRow;
        for (int item = 0; item < items; ++item) {
            const int row = item / perRow;
            const int column = item % perRow;
            frames.push_back(Rect::make(m_sectionInset.left + column * (m_itemSize.width + gap),
                y + row * (m_itemSize.height + m_minimumLineSpacing), m_itemSize.width, m_itemSize.height));
        }
        if (rows > 0)
            y += rows * m_itemSize.height + (rows - 1) * m_minimumLineSpacing;
        y += m_sectionInset.bottom;
        result.frames.push_back(std::move(frames));
    }
    result.contentSize = {width, std::max(0.0, y)};
    return result;
}
