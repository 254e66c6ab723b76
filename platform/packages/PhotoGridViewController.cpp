/*
 * Splits the delegate's views into rows and shows each row as one cell of a table, for which this
 * controller is both data source and delegate. The split is made lazily by ensureRows after each
 * reload. A row's views are asked of the delegate when its cell is first filled, and its height
 * each time the table asks. PhotoGridCell takes a row's views in and spreads them across its width
 * with layOutRow, which relayoutRow also uses. One recogniser on the table matches taps against
 * the visible rows' views.
 */
#include "platform/packages/PhotoGridViewController.h"

#include <algorithm>
#include <array>

#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

const char* const kCellIdentifier = "PhotoGridRow";

// Views per row before the maximum caps them: varied, and the same on every reload so that rows
// do not jump about when the grid is reloaded.
constexpr std::array<int, 5> kRowPattern {3, 1, 4, 2, 5};

// Gives each view a share of the row's width in proportion to its own width (a view of no width
// still gets a sliver) and the row's whole height.
void layOutRow(const std::vector<std::shared_ptr<View>>& views, Size size, bool animated, double duration)
{
    double sum = 0;
    std::vector<double> widths;
    for (const auto& view : views) {
        const double own = view ? view->frame().width() : 0;
        widths.push_back(own > 0 ? own : 1);
        sum += widths.back();
    }
    auto apply = [&] {
        double x = 0;
        for (std::size_t i = 0; i < views.size(); ++i) {
            // Example: own widths of 100, 0 and 300 count as 100, 1 and 300, for a sum of 401. In
            // a row 802 wide they get 200, 2 and 600, placed at x 0, 200 and 202. A null view
            // keeps its slot but gets no frame.
            const double share = sum > 0 ? size.width * widths[i] / sum : 0;
            if (views[i])
                views[i]->setFrame(Rect::make(x, 0, share, size.height));
            x += share;
        }
    };
    if (animated)
        View::animate(duration, apply);
    else
        apply();
}

// A row of the grid: no separator, no selection look, and no touches of its own, so that a tap
// anywhere reaches the grid's recogniser and a drag the table.
class PhotoGridCell : public TableViewCell {
public:
    PhotoGridCell() : TableViewCell(TableViewCellStyle::Default, kCellIdentifier)
    {
        setBackgroundColor(Color::clear());
        setUserInteractionEnabled(false);
    }
    void drawContent(Canvas&) override { }

    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        // Drops the previous row's views so a reused cell does not show them beside the new ones.
        clearPlacedViews();
    }

    // Takes the row's views into the cell, laid out for a row of `size`; each leaves the cell it
    // was in before.
    void place(const std::vector<std::shared_ptr<View>>& views, Size size)
    {
        // Only views still under this cell's content view are removed; a view that another cell
        // has since taken stays where it is.
        clearPlacedViews();
        for (const auto& view : views) {
            if (!view)
                continue;
            contentView()->addSubview(view);
            m_placed.push_back(view);
        }
        layOutRow(views, size, false, 0);
        m_laidOutSize = size;
    }

    // A row that changes size (the table grew wider, the row's height was asked again) keeps its
    // views' proportions.
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        const Size size = bounds().size;
        // Leaves the frames alone when a layout pass brings no change of size.
        if (size == m_laidOutSize)
            return;
        m_laidOutSize = size;
        std::vector<std::shared_ptr<View>> views;
        for (const auto& weak : m_placed) {
            auto view = weak.lock();
            if (view && view->superview() == contentView())
                views.push_back(std::move(view));
        }
        layOutRow(views, size, false, 0);
    }

private:
    void clearPlacedViews()
    {
        for (const auto& weak : m_placed) {
            auto view = weak.lock();
            if (view && view->superview() == contentView())
                view->removeFromSuperview();
        }
        m_placed.clear();
    }

    // Weak, so the cell alone never keeps the views alive.
    std::vector<std::weak_ptr<View>> m_placed;
    Size m_laidOutSize;
};

} // namespace

PhotoGridViewController::PhotoGridViewController() = default;
PhotoGridViewController::PhotoGridViewController(std::string layoutName) : ViewController(std::move(layoutName)) { }
PhotoGridViewController::~PhotoGridViewController() = default;

std::shared_ptr<PhotoGridViewController> PhotoGridViewController::create()
{
    return std::make_shared<PhotoGridViewController>();
}

void PhotoGridViewController::loadView()
{
    ViewController::loadView();
    // When the base class loaded no view, a screen-sized one is made.
    if (!isViewLoaded())
        setView(View::create(Screen::mainScreen().bounds()));
    auto root = view();
    auto self = sharedFromThis<PhotoGridViewController>();

    m_tableView = TableView::create(root->bounds());
    m_tableView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    // The recogniser captures the grid only weakly, because the grid owns the table and the table
    // owns the recogniser.
    std::weak_ptr<PhotoGridViewController> weak = self;
    m_tableView->addGestureRecognizer(TapGestureRecognizer::create([weak](TapGestureRecognizer& recognizer) {
        if (auto grid = weak.lock())
            grid->handleTap(recognizer.locationInView(nullptr));
    }));
    root->addSubview(m_tableView);
}

void PhotoGridViewController::setDelegate(std::weak_ptr<PhotoGridDelegate> delegate)
{
    m_delegate = std::move(delegate);
    // A new delegate means new counts and views, so everything is asked again.
    reloadData();
}

void PhotoGridViewController::reloadData()
{
    // The split itself waits until a data-source call or rows() needs it.
    m_needsSplit = true;
    m_rows.clear();
    m_rowViews.clear();
    m_rowHeights.clear();
    if (m_tableView)
        m_tableView->reloadData();
}

void PhotoGridViewController::splitIntoRows()
{
    // Cleared first, so a missing delegate leaves no rows and is not tried again until the next
    // reload.
    m_needsSplit = false;
    m_rows.clear();
    m_rowViews.clear();
    m_rowHeights.clear();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    const int total = std::max(0, delegate->numberOfViewsInPhotoGrid(*this));
    const int maximum = std::max(1, delegate->maximumViewsPerRowInPhotoGrid(*this));
    int index = 0;
    for (int row = 0; index < total; ++row) {
        // Example: with 12 views and a maximum of 3, the pattern 3, 1, 4, 2, 5 capped at 3 gives
        // rows of 3, 1, 3, 2 and 3, starting at indexes 0, 3, 4, 7 and 9. A maximum below 1 counts
        // as 1, and a negative total as 0.
        const int wanted = std::min(kRowPattern[static_cast<std::size_t>(row) % kRowPattern.size()], maximum);
        const int count = std::min(wanted, total - index);
        m_rows.push_back(PhotoGridRow {row, index, count});
        index += count;
    }
    m_rowViews.resize(m_rows.size());
    // Each row has the table's default height until heightForRow stores the delegate's.
    m_rowHeights.assign(m_rows.size(), TableView::kDefaultRowHeight);
}

void PhotoGridViewController::ensureRows()
{
    if (m_needsSplit)
        splitIntoRows();
}

const std::vector<std::shared_ptr<View>>& PhotoGridViewController::viewsOfRow(int row)
{
    auto& views = m_rowViews[static_cast<std::size_t>(row)];
    // An empty optional marks a row not yet asked for. It is filled even without a delegate, so an
    // empty row is not asked again before a reload. The caller must pass a row in range.
    if (!views) {
        views.emplace();
        const PhotoGridRow& description = m_rows[static_cast<std::size_t>(row)];
        if (auto delegate = m_delegate.lock()) {
            for (int i = 0; i < description.count; ++i)
                views->push_back(delegate->photoGridViewAtIndex(*this, description.firstIndex + i, description));
        }
    }
    return *views;
}

const std::vector<PhotoGridRow>& PhotoGridViewController::rows()
{
    ensureRows();
    return m_rows;
}

int PhotoGridViewController::numberOfRowsInSection(TableView&, int)
{
    ensureRows();
    return static_cast<int>(m_rows.size());
}

std::optional<double> PhotoGridViewController::heightForRow(TableView&, IndexPath indexPath)
{
    ensureRows();
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_rows.size()))
        return std::nullopt;
    auto delegate = m_delegate.lock();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The delegate is asked on every call, and a negative height becomes 0. The stored value is
    // what cellForRow and relayoutRow lay out at, and it is what gets returned once the delegate
    // is gone.
    if (delegate)
        m_rowHeights[row] = std::max(0.0, delegate->photoGridHeightForRow(*this, m_rows[row]));
    return m_rowHeights[row];
}

std::shared_ptr<TableViewCell> PhotoGridViewController::cellForRow(TableView& tableView, IndexPath indexPath)
{
    // A cell is dequeued or made before the range check, so an out-of-range row still gets an
    // empty cell.
    auto cell = std::dynamic_pointer_cast<PhotoGridCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = std::make_shared<PhotoGridCell>();
    ensureRows();
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_rows.size()))
        return cell;
    const auto& views = viewsOfRow(indexPath.row);
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->place(views, {tableView.bounds().width(), m_rowHeights[row]});
    return cell;
}

std::vector<PhotoGridRow> PhotoGridViewController::visibleRows() const
{
    std::vector<PhotoGridRow> rows;
    if (!m_tableView)
        return rows;
    // Layout comes first so the visible paths match the current scroll and size, and sorting puts
    // them top to bottom. No split is made here, so before the first split the result is empty.
    m_tableView->layoutIfNeeded();
    auto paths = m_tableView->indexPathsForVisibleRows();
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        if (path.row >= 0 && path.row < static_cast<int>(m_rows.size()))
            rows.push_back(m_rows[static_cast<std::size_t>(path.row)]);
    }
    return rows;
}

void PhotoGridViewController::relayoutRow(const PhotoGridRow& row, bool animated)
{
    if (!m_tableView || row.row < 0 || row.row >= static_cast<int>(m_rows.size()))
        return;
    const auto index = static_cast<std::size_t>(row.row);
    if (!m_rowViews[index])
        return; // never shown: it is laid out when its cell is filled
    // layOutRow reads each view's current frame width, so the delegate can change widths and then
    // call this to share the row out again.
    layOutRow(*m_rowViews[index], {m_tableView->bounds().width(), m_rowHeights[index]}, animated, kRelayoutDuration);
}

void PhotoGridViewController::handleTap(Point windowPoint)
{
    std::shared_ptr<View> hit;
    int hitIndex = -1;
    for (const auto& row : visibleRows()) {
        const auto& views = m_rowViews[static_cast<std::size_t>(row.row)];
        if (!views)
            continue;
        for (std::size_t i = 0; i < views->size(); ++i) {
            const auto& view = (*views)[i];
            if (!view || !view->superview() || view->isHidden())
                continue;
            // The window point is converted into each view's own coordinates. Views that are
            // hidden or have no superview are skipped, and a miss leaves nullptr and -1.
            if (view->bounds().contains(view->convertPointFromView(windowPoint, nullptr))) {
                hit = view;
                hitIndex = row.firstIndex + static_cast<int>(i);
                break;
            }
        }
    }
    // The callback may take this grid off screen: keep it and the callback alive until it returns.
    auto protect = shared_from_this();
    auto callback = m_singleTap;
    if (callback)
        callback(hit, hitIndex);
}
