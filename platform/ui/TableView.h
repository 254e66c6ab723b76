#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class TableIndexView;

// A plain table: sections of rows stacked top to bottom, each section under its header, which
// stays pinned at the top while its section scrolls under it. Only the rows in view have cells;
// a cell that scrolls out goes to a pool by its reuse identifier for dequeueReusableCell().
// The section index, when the data source gives titles, sits on the right edge; touching a title
// scrolls its section to the top. The footer view comes after the last section.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kDefaultHeaderHeight = 22;

    explicit TableView(Rect frame = {});
    static std::shared_ptr<TableView> create(Rect frame = {});

    [[nodiscard]] std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    [[nodiscard]] std::shared_ptr<TableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    [[nodiscard]] double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    [[nodiscard]] double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    [[nodiscard]] std::shared_ptr<View> tableFooterView() const { return m_footerView; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Asks the data source and the delegate everything again at the next layout; the cells in
    // view go back to the pool and the selection is cleared.
    void reloadData();
    // A pooled cell of that identifier, ready for new content; null when the pool has none.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    [[nodiscard]] int numberOfSections();
    [[nodiscard]] int numberOfRowsInSection(int section);
    // In content coordinates; empty for what does not exist.
    [[nodiscard]] Rect rectForSection(int section);
    [[nodiscard]] Rect rectForHeaderInSection(int section);
    [[nodiscard]] Rect rectForRow(IndexPath indexPath);
    [[nodiscard]] std::optional<IndexPath> indexPathForRowAtPoint(Point point);

    // The cell of a row in view, or null.
    [[nodiscard]] std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    [[nodiscard]] std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows() const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The header view shown for a section now, or null.
    [[nodiscard]] std::shared_ptr<View> headerViewForSection(int section) const;
    // The section index, while the data source gives titles.
    [[nodiscard]] std::shared_ptr<TableIndexView> sectionIndexView() const { return m_indexView; }

    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    // Scrolls so that the section's header is at the top (as far as the content allows).
    void scrollToSection(int section, bool animated);

    void layoutSubviews() override;

protected:
    [[nodiscard]] bool touchesShouldCancelInContentView(const View& view) const override;

private:
    friend class TableViewCell;

    struct SectionGeometry {
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double bottom = 0;
    };

    void ensureGeometry();
    void rebuildGeometry();
    void tileCells(const Rect& visible);
    void tileHeaders(const Rect& visible);
    void placeIndex(const Rect& visible);
    [[nodiscard]] Rect pinnedHeaderRect(int section, const Rect& visible) const;
    std::shared_ptr<View> makeHeaderView(int section);
    void cellWasTapped(TableViewCell& cell);
    void indexPicked(int index);

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = kDefaultRowHeight;
    double m_sectionHeaderHeight = kDefaultHeaderHeight;
    std::shared_ptr<View> m_footerView;

    bool m_needsReload = true;
    double m_geometryWidth = -1;
    std::vector<SectionGeometry> m_sections;
    std::vector<std::string> m_indexTitles;
    ReusableCellPool<TableViewCell> m_cells;
    std::map<int, std::shared_ptr<View>> m_headerViews;
    std::shared_ptr<TableIndexView> m_indexView;
    std::optional<IndexPath> m_selected;
};
