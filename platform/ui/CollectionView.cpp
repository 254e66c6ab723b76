/*
 * Shows a scrolling grid of cells whose places come from a flow layout. computeLayout asks the
 * data source for section and item counts, gives them to the layout, and keeps the per-section
 * item frames and content size it returns. layoutSubviews picks the frames that overlap the bounds
 * and has the cell pool tile them, asking the data source for any missing cell; the data source
 * usually gets that cell from dequeueReusableCell. dequeueReusableCell makes new cells from the
 * registrations through makeCell. The reload flag and the width of the last layout decide when
 * ensureLayout recomputes. A tapped cell reports back through cellWasTapped, which calls the
 * delegate.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/LayoutLoader.h"

// A null layout is replaced by a default flow layout, so m_layout is never null and computeLayout
// can use it without a check.
CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame)
    , m_layout(layout ? std::move(layout) : CollectionViewFlowLayout::create())
{
}

std::shared_ptr<CollectionView> CollectionView::create(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
{
    return std::make_shared<CollectionView>(frame, std::move(layout));
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout)
{
    // A null layout keeps the current one, but the reload is still marked.
    if (layout)
        m_layout = std::move(layout);
    // Nothing is computed here; the next ensureLayout, from layoutSubviews or a count query,
    // recycles the visible cells and lays out again.
    m_needsReload = true;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    m_needsReload = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    m_collectionDelegate = delegate;
    // CollectionViewDelegate derives from ScrollViewDelegate, so the same object is kept for
    // selection and also handed to the scroll view.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
}

void CollectionView::registerClass(CellFactory factory, const std::string& identifier)
{
    // A later registration under the same identifier replaces this one; the empty layout name
    // makes makeCell use the factory alone.
    m_registrations[identifier] = Registration {std::move(factory), {}};
}

void CollectionView::registerLayout(const std::string& layoutName, const std::string& identifier, CellFactory factory)
{
    m_registrations[identifier] = Registration {std::move(factory), layoutName};
}

// No layout name gives the factory's cell or a plain one, and so does a layout that fails to load.
// A root that is a cell, with no factory, is returned as it is. Otherwise a factory or plain cell
// takes the root's size, and then either the root cell's looks and children or the whole root.
std::shared_ptr<CollectionViewCell> CollectionView::makeCell(const Registration& registration) const
{
    if (registration.layoutName.empty())
        return registration.factory ? registration.factory() : CollectionViewCell::create();

    auto root = LayoutLoader::shared().loadNamed(registration.layoutName);
    if (!root) {
        Log::write("collection view: no cell layout " + registration.layoutName);
        return registration.factory ? registration.factory() : CollectionViewCell::create();
    }
    auto loadedCell = std::dynamic_pointer_cast<CollectionViewCell>(root);
    if (loadedCell && !registration.factory)
        return loadedCell;

    auto cell = registration.factory ? registration.factory() : CollectionViewCell::create();
    // A factory may return null; dequeueReusableCell passes that on.
    if (!cell)
        return nullptr;
    // The content view must be in the cell before children are added to it, since a subclass
    // factory may not have attached it.
    cell->attachChildren();
    const Size size = root->frame().size;
    cell->setFrame(Rect {{0, 0}, size});
    if (loadedCell) {
        // The layout's cell gives its looks and its children to the cell of the registered class.
        cell->setBackgroundColor(root->backgroundColor());
        cell->setClipsToBounds(root->clipsToBounds());
        cell->setCornerRadius(root->cornerRadius());
        cell->setBorderWidth(root->borderWidth());
        cell->setBorderColor(root->borderColor());
        cell->setTag(root->tag());
        // The root's children, except the loaded cell's own content view, go into the new cell's
        // content view; that content view's children follow in the next loop.
        const auto children = root->subviews();
        for (const auto& child : children) {
            if (child != loadedCell->contentView())
                cell->contentView()->addSubview(child);
        }
        for (const auto& child : loadedCell->contentView()->subviews())
            cell->contentView()->addSubview(child);
    } else {
        // The root is put at the content view's top-left corner at its own size.
        root->setFrame(Rect {{0, 0}, size});
        cell->contentView()->addSubview(root);
    }
    return cell;
}

// The index path is not used; a pooled cell of the identifier wins over making a new one.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath)
{
    if (auto pooled = m_cells.dequeue(identifier))
        return pooled;
    auto registration = m_registrations.find(identifier);
    if (registration == m_registrations.end()) {
        Log::write("collection view: no cell registered for " + identifier);
        return nullptr;
    }
    auto cell = makeCell(registration->second);
    if (cell) {
        // The identifier is stamped on each new cell so it is known when the cell goes back to the
        // pool.
        cell->attachChildren();
        cell->m_reuseIdentifier = identifier;
    }
    return cell;
}

void CollectionView::reloadData()
{
    m_needsReload = true;
    // Laying out at once makes count and frame queries made right after reloadData see the new
    // data; setNeedsLayout then retiles the cells.
    ensureLayout();
    setNeedsLayout();
}

void CollectionView::ensureLayout()
{
    // On a reload the visible cells are recycled before the frames change. Without one, only a
    // width change recomputes: going from 320 to 480 points wide builds new frames but keeps the
    // cells, which layoutSubviews then retiles.
    if (m_needsReload) {
        m_needsReload = false;
        m_cells.recycleVisible();
        computeLayout();
    } else if (bounds().size.width != m_layoutWidth) {
        computeLayout();
    }
}

void CollectionView::computeLayout()
{
    auto dataSource = m_dataSource.lock();
    m_layoutWidth = bounds().size.width;
    std::vector<int> counts;
    // With no data source there are zero sections. Negative counts become 0, so a section that
    // reports -3 items holds none.
    const int sections = dataSource ? std::max(0, dataSource->numberOfSectionsInCollectionView(*this)) : 0;
    for (int section = 0; section < sections; ++section)
        counts.push_back(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
    auto result = m_layout->layout(m_layoutWidth, counts);
    m_frames = std::move(result.frames);
    setContentSize(result.contentSize);
}

int CollectionView::numberOfSections()
{
    ensureLayout();
    // The sections are those counted at the last layout, so the data source is not asked again
    // here.
    return static_cast<int>(m_frames.size());
}

int CollectionView::numberOfItemsInSection(int section)
{
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(m_frames.size()))
        return 0;
    return static_cast<int>(m_frames[section].size());
}

Rect CollectionView::frameForItem(IndexPath indexPath)
{
    // numberOfItemsInSection returns 0 for a section out of range, so any bad index path gives the
    // empty Rect before m_frames is indexed.
    if (indexPath.row < 0 || indexPath.row >= numberOfItemsInSection(indexPath.section))
        return {};
    return m_frames[indexPath.section][indexPath.row];
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const
{
    return m_cells.cellAt(indexPath);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    return m_cells.visibleCells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    return m_cells.indexPathForCell(cell);
}

void CollectionView::layoutSubviews()
{
    ensureLayout();
    const Rect visible = bounds();
    std::vector<std::pair<IndexPath, Rect>> wanted;
    for (std::size_t section = 0; section < m_frames.size(); ++section) {
        for (std::size_t item = 0; item < m_frames[section].size(); ++item) {
            const Rect& frame = m_frames[section][item];
            // The comparisons are strict, so a frame that only touches an edge is left out: with
            // bounds from y 0 to 100, an item from y 100 to 150 gets no cell.
            if (frame.maxY() > visible.minY() && frame.minY() < visible.maxY() && frame.maxX() > visible.minX()
                && frame.minX() < visible.maxX())
                wanted.push_back({{static_cast<int>(section), static_cast<int>(item)}, frame});
        }
    }
    auto dataSource = m_dataSource.lock();
    // Each new cell gets this pointer so that its tap comes back through cellWasTapped.
    auto self = sharedFromThis<CollectionView>();
    m_cells.tile(*this, wanted, [&](IndexPath indexPath) -> std::shared_ptr<CollectionViewCell> {
        // Without a data source no cell is made for the path.
        if (!dataSource)
            return nullptr;
        auto cell = dataSource->cellForItemAtIndexPath(*this, indexPath);
        if (cell)
            cell->m_collectionView = self;
        return cell;
    });
}

void CollectionView::cellWasTapped(CollectionViewCell& cell)
{
    const auto indexPath = indexPathForCell(cell);
    // A cell that is not at any index path now is ignored.
    if (!indexPath)
        return;
    // Keeps the collection view alive while the delegate runs, even if the delegate drops its last
    // other reference.
    auto protector = shared_from_this();
    if (auto delegate = m_collectionDelegate.lock())
        delegate->didSelectItemAtIndexPath(*this, *indexPath);
}
