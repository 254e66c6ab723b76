#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class PhotoGridViewController;
class TableView;
class View;

// One row of the grid: its number, the index (in the whole list) of its first view and how many
// views it holds.
struct PhotoGridRow {
    int row = 0;
    int firstIndex = 0;
    int count = 0;

    bool operator==(const PhotoGridRow&) const = default;
};

// What the grid shows. The views are the delegate's own; the grid only places them.
class PhotoGridDelegate {
public:
    virtual ~PhotoGridDelegate() = default;
    virtual int numberOfViewsInPhotoGrid(PhotoGridViewController& grid) = 0;
    virtual int maximumViewsPerRowInPhotoGrid(PhotoGridViewController& grid) = 0;
    virtual std::shared_ptr<View> photoGridViewAtIndex(PhotoGridViewController& grid, int index, const PhotoGridRow& row) = 0;
    virtual double photoGridHeightForRow(PhotoGridViewController& grid, const PhotoGridRow& row) = 0;
};

// A list of views laid out in rows of varying size inside a scrolling table.
//
// The grid splits the views, in order, into rows of one to the delegate's maximum views (its own
// repeating choice of counts; the last row takes what remains). A row's views share the row's
// width in proportion to their own widths, a view of zero width counting as one point, and fill
// the row's height.
class PhotoGridViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    using SingleTapCallback = std::function<void(std::shared_ptr<View> view, int index)>;

    // Seconds a row's animated re-layout takes.
    static constexpr double kRelayoutDuration = 0.3;

    PhotoGridViewController();
    explicit PhotoGridViewController(std::string layoutName);
    ~PhotoGridViewController() override;
    static std::shared_ptr<PhotoGridViewController> create();

    [[nodiscard]] std::shared_ptr<PhotoGridDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PhotoGridDelegate> delegate);

    // Called with the tapped view and its index in the whole list; with nullptr and -1 when the
    // tap hits no view (between views, below the last row).
    void setSingleTapCallback(SingleTapCallback callback) { m_singleTap = std::move(callback); }

    // Asks the delegate again for everything: the count, the rows' views and heights.
    void reloadData();
    // The rows whose cells are in view now, top to bottom.
    [[nodiscard]] std::vector<PhotoGridRow> visibleRows() const;
    // All rows, as the grid split the views at the last reload.
    [[nodiscard]] const std::vector<PhotoGridRow>& rows();
    // Lays the row's views out again from their current widths, animated over kRelayoutDuration.
    void relayoutRow(const PhotoGridRow& row, bool animated);

    [[nodiscard]] std::shared_ptr<TableView> tableView() const { return m_tableView; }

    void loadView() override;

    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, IndexPath indexPath) override;
    std::optional<double> heightForRow(TableView& tableView, IndexPath indexPath) override;

private:
    void ensureRows();
    void splitIntoRows();
    // The row's views, asked of the delegate the first time after a reload.
    const std::vector<std::shared_ptr<View>>& viewsOfRow(int row);
    void handleTap(Point windowPoint);

    std::weak_ptr<PhotoGridDelegate> m_delegate;
    SingleTapCallback m_singleTap;
    std::shared_ptr<TableView> m_tableView;
    bool m_needsSplit = true;
    std::vector<PhotoGridRow> m_rows;
    std::vector<std::optional<std::vector<std::shared_ptr<View>>>> m_rowViews;
    // The height the delegate last gave each row; the table lays the row out at it.
    std::vector<double> m_rowHeights;
};
