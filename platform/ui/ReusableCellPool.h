#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

// The cells a scrolling list shows, by index path, and the cells that scrolled out, kept by reuse
// identifier until the list hands them out again. A cell without an identifier is dropped when
// it leaves the view. Cell needs reuseIdentifier() and prepareForReuse().
template <typename Cell>
class ReusableCellPool {
public:
    using Placement = std::pair<IndexPath, Rect>;

    // A pooled cell of `identifier`, ready for new content; null when the pool has none.
    std::shared_ptr<Cell> dequeue(const std::string& identifier)
    {
        auto found = m_pool.find(identifier);
        if (found == m_pool.end() || found->second.empty())
            return nullptr;
        auto cell = found->second.back();
        found->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }

    // Takes every cell out of view and into the pool.
    void recycleVisible()
    {
        auto cells = std::move(m_visible);
        m_visible.clear();
        for (auto& [indexPath, cell] : cells)
            recycle(cell);
    }

    // Shows the cells of `wanted` in `owner`, each at its frame. Cells no longer wanted go to the
    // pool; an item without a cell asks `makeCell(indexPath)` for one (null leaves the item
    // empty), which goes behind the owner's other subviews.
    template <typename MakeCell>
    void tile(View& owner, const std::vector<Placement>& wanted, MakeCell&& makeCell)
    {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            const bool keep
                = std::any_of(wanted.begin(), wanted.end(), [&](const Placement& entry) { return entry.first == it->first; });
            if (keep) {
                ++it;
            } else {
                recycle(it->second);
                it = m_visible.erase(it);
            }
        }
        for (const auto& [indexPath, frame] : wanted) {
            auto cell = cellAt(indexPath);
            if (!cell) {
                cell = makeCell(indexPath);
                if (!cell)
                    continue;
                owner.insertSubview(cell, 0);
                m_visible[indexPath] = cell;
            }
            cell->setFrame(frame);
        }
    }

    // The cell shown for an index path, or null.
    [[nodiscard]] std::shared_ptr<Cell> cellAt(IndexPath indexPath) const
    {
        auto found = m_visible.find(indexPath);
        return found == m_visible.end() ? nullptr : found->second;
    }

    // In index path order.
    [[nodiscard]] std::vector<std::shared_ptr<Cell>> visibleCells() const
    {
        std::vector<std::shared_ptr<Cell>> cells;
        for (const auto& [indexPath, cell] : m_visible)
            cells.push_back(cell);
        return cells;
    }

    [[nodiscard]] std::vector<IndexPath> visibleIndexPaths() const
    {
        std::vector<IndexPath> paths;
        for (const auto& [indexPath, cell] : m_visible)
            paths.push_back(indexPath);
        return paths;
    }

    // Where `cell` is shown; nothing for a cell out of view.
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const Cell& cell) const
    {
        for (const auto& [indexPath, visible] : m_visible) {
            if (visible.get() == &cell)
                return indexPath;
        }
        return std::nullopt;
    }

private:
    void recycle(const std::shared_ptr<Cell>& cell)
    {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty())
            m_pool[cell->reuseIdentifier()].push_back(cell);
    }

    std::map<IndexPath, std::shared_ptr<Cell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> m_pool;
};
