/*
 * Lays out a table on top of a scroll view. rebuildGeometry asks the data source and the delegate
 * for each section's header height and row heights and stacks them into m_sections, and every rect
 * query, hit test and tiling pass reads those tops and bottoms. ensureGeometry is the gate that
 * each query and layoutSubviews passes through: it does a full reload after a setter or reloadData
 * set m_needsReload, and only re-measures when the bounds width changed. layoutSubviews then tiles
 * cells through the pool, pins header views and places the index view, while taps come back
 * through cellWasTapped and index touches through indexPicked.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/TableIndexView.h"

namespace {

const Color kHeaderBackground = Color::rgb255(247, 247, 247);

}

TableView::TableView(Rect frame)
    : ScrollView(frame)
{
    setBackgroundColor(Color::whiteColor());
}

std::shared_ptr<TableView> TableView::create(Rect frame)
{
    return std::make_shared<TableView>(frame);
}

// Setting the data source only marks a reload; the geometry is built lazily by the next query or
// layout.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    // Row heights, header heights and header views can come from the delegate, so a new delegate
    // forces a full reload.
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    // A full reload rather than a re-measure, because every row left at the default height moves;
    // it also recycles the cells in view and clears the selection.
    m_rowHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    // The old footer is removed only while it is still this table's subview, so a footer already
    // moved elsewhere is left where it is.
    if (m_footerView && m_footerView->superview().get() == this)
        m_footerView->removeFromSuperview();
    m_footerView = std::move(view);
    if (m_footerView)
        addSubview(m_footerView);
    // Only rebuildGeometry, not a reload: the footer's position and the content size change, but
    // cells, headers and the selection stay.
    rebuildGeometry();
    setNeedsLayout();
}

void TableView::reloadData()
{
    m_needsReload = true;
    // ensureGeometry carries out the reload at once, so the cells are recycled, the selection
    // cleared and the geometry rebuilt before this returns.
    ensureGeometry();
    setNeedsLayout();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    return m_cells.dequeue(identifier);
}

void TableView::ensureGeometry()
{
    if (m_needsReload) {
        m_needsReload = false;
        // The cells in view go back to the pool so that dequeueReusableCell can hand them out for
        // the new content.
        m_cells.recycleVisible();
        // Header views may show stale titles, so all are dropped; tileHeaders makes them again on
        // the next layout.
        for (auto& [section, header] : m_headerViews)
            header->removeFromSuperview();
        m_headerViews.clear();
        m_selected.reset();
        rebuildGeometry();
    } else if (bounds().size.width != m_geometryWidth) {
        // A width change only re-measures; cells, headers and the selection are kept.
        rebuildGeometry();
    }
}

// Worked example with default heights: section 0 titled with 3 rows gets top 0, header 22, rows at
// 22, 66, 110 and bottom 154; untitled section 1 with 2 rows gets top 154, header 0, rows at 154
// and 198, bottom 242; a footer 40 high sits at 242, giving a content height of 282.
void TableView::rebuildGeometry()
{
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    m_geometryWidth = bounds().size.width;
    m_sections.clear();
    double y = 0;
    // No data source means no sections; a negative count is treated as zero.
    const int sections = dataSource ? std::max(0, dataSource->numberOfSections(*this)) : 0;
    for (int section = 0; section < sections; ++section) {
        SectionGeometry geometry;
        geometry.top = y;
        // The delegate's header height wins; without it, only a non-empty title earns
        // sectionHeaderHeight, so untitled sections take no space.
        std::optional<double> header = delegate ? delegate->heightForHeaderInSection(*this, section) : std::nullopt;
        if (!header) {
            const auto title = dataSource->titleForHeaderInSection(*this, section);
            header = title && !title->empty() ? m_sectionHeaderHeight : 0;
        }
        geometry.headerHeight = std::max(0.0, *header);
        y += geometry.headerHeight;
        const int rows = std::max(0, dataSource->numberOfRowsInSection(*this, section));
        for (int row = 0; row < rows; ++row) {
            const IndexPath indexPath {section, row};
            // A missing delegate answer falls back to rowHeight; negative heights become 0, and
            // tileCells never makes cells for zero-height rows.
            const double height = std::max(0.0,
                (delegate ? delegate->heightForRow(*this, indexPath) : std::nullopt).value_or(m_rowHeight));
            geometry.rowTops.push_back(y);
            geometry.rowHeights.push_back(height);
            y += height;
        }
        geometry.bottom = y;
        m_sections.push_back(std::move(geometry));
    }
    m_indexTitles = dataSource ? dataSource->sectionIndexTitles(*this) : std::vector<std::string> {};
    if (m_footerView) {
        // The footer keeps its own height and is stretched to the table's width.
        m_footerView->setFrame(Rect::make(0, y, m_geometryWidth, m_footerView->frame().height()));
        y += m_footerView->frame().height();
    }
    setContentSize({m_geometryWidth, y});
}

int TableView::numberOfSections()
{
    ensureGeometry();
    return static_cast<int>(m_sections.size());
}

// An unknown section reports 0 rows instead of failing; rectForRow relies on this to bound-check
// the section as well.
int TableView::numberOfRowsInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return 0;
    return static_cast<int>(m_sections[section].rowTops.size());
}

Rect TableView::rectForSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return {};
    const auto& geometry = m_sections[section];
    return Rect::make(0, geometry.top, m_geometryWidth, geometry.bottom - geometry.top);
}

Rect TableView::rectForHeaderInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return {};
    return Rect::make(0, m_sections[section].top, m_geometryWidth, m_sections[section].headerHeight);
}

Rect TableView::rectForRow(IndexPath indexPath)
{
    // Because numberOfRowsInSection already ran ensureGeometry and checked the section, this row
    // check makes both vector lookups below valid.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return {};
    const auto& geometry = m_sections[indexPath.section];
    return Rect::make(0, geometry.rowTops[indexPath.row], m_geometryWidth, geometry.rowHeights[indexPath.row]);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    ensureGeometry();
    // Points beyond the table's width, like points over a header or the footer, find no row.
    if (point.x < 0 || point.x >= m_geometryWidth)
        return std::nullopt;
    for (std::size_t section = 0; section < m_sections.size(); ++section) {
        const auto& geometry = m_sections[section];
        if (point.y < geometry.top || point.y >= geometry.bottom)
            continue;
        for (std::size_t row = 0; row < geometry.rowTops.size(); ++row) {
            if (point.y >= geometry.rowTops[row] && point.y < geometry.rowTops[row] + geometry.rowHeights[row])
                return IndexPath {static_cast<int>(section), static_cast<int>(row)};
        }
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const
{
    // Only rows tiled at the last layout have a cell; this does not rebuild geometry.
    return m_cells.cellAt(indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    return m_cells.visibleCells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    return m_cells.indexPathForCell(cell);
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const
{
    auto found = m_headerViews.find(section);
    return found == m_headerViews.end() ? nullptr : found->second;
}

void TableView::selectRow(IndexPath indexPath, bool)
{
    // The old row's cell is cleared only if it is in view; an off-screen row has no cell and gets
    // its state from m_selected when it is tiled again.
    if (m_selected && *m_selected != indexPath) {
        if (auto old = cellForRow(*m_selected))
            old->setSelected(false);
    }
    m_selected = indexPath;
    if (auto cell = cellForRow(indexPath))
        cell->setSelected(true);
}

void TableView::deselectRow(IndexPath indexPath, bool animated)
{
    // Only the selected row can be deselected; any other index path is ignored.
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (auto cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
}

void TableView::scrollToSection(int section, bool animated)
{
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return;
    const double low = minimumContentOffset().y;
    const double high = maximumContentOffset().y;
    // Example: a section top of 500 with a top inset of 64 gives offset 436, so the header lands
    // just under the inset; clamping stops the last sections at the maximum offset.
    const double y = std::clamp(m_sections[section].top - contentInset().top, low, high);
    setContentOffset({contentOffset().x, y}, animated);
}

void TableView::layoutSubviews()
{
    ensureGeometry();
    const Rect visible = bounds();
    // The order sets the stacking: cells first, headers raised above them, then the index above
    // everything.
    tileCells(visible);
    tileHeaders(visible);
    placeIndex(visible);
}

void TableView::tileCells(const Rect& visible)
{
    std::vector<std::pair<IndexPath, Rect>> wanted;
    for (std::size_t section = 0; section < m_sections.size(); ++section) {
        const auto& geometry = m_sections[section];
        // Whole sections outside the bounds are skipped before their rows are checked.
        if (geometry.bottom <= visible.minY() || geometry.top >= visible.maxY())
            continue;
        for (std::size_t row = 0; row < geometry.rowTops.size(); ++row) {
            const Rect rect = Rect::make(0, geometry.rowTops[row], m_geometryWidth, geometry.rowHeights[row]);
            if (rect.height() > 0 && rect.maxY() > visible.minY() && rect.minY() < visible.maxY())
                wanted.push_back({{static_cast<int>(section), static_cast<int>(row)}, rect});
        }
    }

    auto dataSource = m_dataSource.lock();
    auto self = sharedFromThis<TableView>();
    // Cells go behind headers, the index and the footer.
    m_cells.tile(*this, wanted, [&](IndexPath indexPath) -> std::shared_ptr<TableViewCell> {
        if (!dataSource)
            return nullptr;
        auto cell = dataSource->cellForRow(*this, indexPath);
        if (!cell)
            return nullptr;
        cell->m_tableView = self;
        cell->attachChildren();
        cell->setSelected(m_selected == indexPath);
        return cell;
    });
    // With an index, cells keep its width free on the right; the cell's own margin already covers
    // 15 of the 30, so the extra inset is 15.
    const double trailingInset = m_indexTitles.empty() ? 0 : TableIndexView::kWidth - TableViewCell::kMargin;
    // Every visible cell gets the inset again, since a reload can make the index appear or vanish.
    for (const auto& cell : m_cells.visibleCells()) {
        cell->m_trailingInset = trailingInset;
        cell->setNeedsLayout();
    }
}

// Example: section top 100, bottom 400, header 22, no inset. At visible top 250, y becomes 250 and
// the header sticks to the top; at visible top 390, y is held at 378, so the section's end pushes
// the header up. The outer max keeps it from rising above the section's own top.
Rect TableView::pinnedHeaderRect(int section, const Rect& visible) const
{
    const auto& geometry = m_sections[section];
    double y = std::max(geometry.top, visible.minY() + contentInset().top);
    y = std::max(geometry.top, std::min(y, geometry.bottom - geometry.headerHeight));
    return Rect::make(0, y, m_geometryWidth, geometry.headerHeight);
}

void TableView::tileHeaders(const Rect& visible)
{
    for (std::size_t index = 0; index < m_sections.size(); ++index) {
        const int section = static_cast<int>(index);
        const auto& geometry = m_sections[index];
        const bool inView = geometry.headerHeight > 0 && geometry.bottom > visible.minY() && geometry.top < visible.maxY();
        auto existing = m_headerViews.find(section);
        // Headers of sections out of view are removed and forgotten, so the delegate is asked
        // again when they return.
        if (!inView) {
            if (existing != m_headerViews.end()) {
                existing->second->removeFromSuperview();
                m_headerViews.erase(existing);
            }
            continue;
        }
        std::shared_ptr<View> header = existing != m_headerViews.end() ? existing->second : nullptr;
        if (!header) {
            header = makeHeaderView(section);
            // Without a delegate view or a non-empty title the section shows nothing; it is tried
            // again on the next layout.
            if (!header)
                continue;
            m_headerViews[section] = header;
            addSubview(header);
        }
        header->setFrame(pinnedHeaderRect(section, visible));
        // Raising each header keeps it above the cells that scroll under it.
        bringSubviewToFront(header);
    }
}

std::shared_ptr<View> TableView::makeHeaderView(int section)
{
    if (auto delegate = m_tableDelegate.lock()) {
        if (auto view = delegate->viewForHeaderInSection(*this, section))
            return view;
    }
    auto dataSource = m_dataSource.lock();
    const auto title = dataSource ? dataSource->titleForHeaderInSection(*this, section) : std::nullopt;
    if (!title || title->empty())
        return nullptr;
    // The label's autoresizing keeps its width in step with the header's.
    const double height = m_sections[section].headerHeight;
    auto header = View::create(Rect::make(0, 0, m_geometryWidth, height));
    header->setBackgroundColor(kHeaderBackground);
    auto label = Label::create(Rect::make(TableViewCell::kMargin, 0, m_geometryWidth - 2 * TableViewCell::kMargin, height), *title);
    label->setFont(Font::boldSystemFont(14));
    label->setAutoresizingMask(Autoresizing::FlexibleWidth);
    header->addSubview(label);
    return header;
}

void TableView::placeIndex(const Rect& visible)
{
    if (m_indexTitles.empty()) {
        if (m_indexView && m_indexView->superview().get() == this)
            m_indexView->removeFromSuperview();
        return;
    }
    if (!m_indexView) {
        // The table owns the index view, which owns this callback, so a weak pointer avoids an
        // ownership cycle.
        std::weak_ptr<TableView> weakSelf = weakFromThis<TableView>();
        m_indexView = TableIndexView::create([weakSelf](int index) {
            if (auto self = weakSelf.lock())
                self->indexPicked(index);
        });
    }
    if (m_indexView->titles() != m_indexTitles)
        m_indexView->setTitles(m_indexTitles);
    // The frame spans the visible bounds, whose origin is the content offset, so the index stays
    // fixed on screen while the rows scroll.
    m_indexView->setFrame(Rect::make(visible.maxX() - TableIndexView::kWidth, visible.minY(), TableIndexView::kWidth, visible.height()));
    // The index is added the first time or after it was removed; otherwise it is raised above the
    // headers.
    if (m_indexView->superview().get() != this)
        addSubview(m_indexView);
    else
        bringSubviewToFront(m_indexView);
}

void TableView::indexPicked(int index)
{
    if (index < 0 || index >= static_cast<int>(m_indexTitles.size()))
        return;
    auto dataSource = m_dataSource.lock();
    // The data source maps the title to a section; scrollToSection ignores any section it returns
    // that does not exist. The scroll is not animated so scrubbing follows the finger.
    const int section = dataSource ? dataSource->sectionForSectionIndexTitle(*this, m_indexTitles[index], index) : index;
    scrollToSection(section, false);
}

void TableView::cellWasTapped(TableViewCell& cell)
{
    const auto indexPath = indexPathForCell(cell);
    // A cell that is not among the pool's visible cells is ignored.
    if (!indexPath)
        return;
    // Keeps the table alive while the delegate runs, because didSelectRow may release it.
    // Selecting first lets the delegate read indexPathForSelectedRow.
    auto protector = shared_from_this();
    selectRow(*indexPath, false);
    if (auto delegate = m_tableDelegate.lock())
        delegate->didSelectRow(*this, *indexPath);
}

bool TableView::touchesShouldCancelInContentView(const View& view) const
{
    // A finger on the index scrubs through the sections; it must not drag the rows.
    for (const View* v = &view; v && v != this; v = v->superview().get()) {
        if (v == m_indexView.get())
            return false;
    }
    return true;
}
