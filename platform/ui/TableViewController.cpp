/*
 * Connects a table to a controller. loadView takes the table from the loaded layout or makes one,
 * then sets the controller as its data source and delegate through weak pointers; tableView()
 * forces that load first, and viewWillAppear clears a selection left from before.
 */
#include "platform/ui/TableViewController.h"

#include <functional>

#include "platform/ui/Screen.h"

namespace {

// Depth first with the root checked first, so the first table in subview order wins.
std::shared_ptr<TableView> findTable(const std::shared_ptr<View>& view)
{
    if (auto table = std::dynamic_pointer_cast<TableView>(view))
        return table;
    for (const auto& child : view->subviews()) {
        if (auto table = findTable(child))
            return table;
    }
    return nullptr;
}

}

TableViewController::TableViewController(std::string layoutName)
    : ViewController(std::move(layoutName))
{
}

std::shared_ptr<TableView> TableViewController::tableView()
{
    // Called only to load the view, which sets m_tableView.
    view();
    return m_tableView;
}

void TableViewController::loadView()
{
    ViewController::loadView();
    std::shared_ptr<View> loaded = isViewLoaded() ? view() : nullptr;
    m_tableView = loaded ? findTable(loaded) : nullptr;
    if (!m_tableView) {
        // Sized to the loaded view, or to the screen when the layout gave none, and it resizes
        // with its parent.
        m_tableView = TableView::create(loaded ? loaded->bounds() : Screen::mainScreen().bounds());
        m_tableView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        if (loaded)
            loaded->addSubview(m_tableView);
        else
            setView(m_tableView);
    }
    auto self = sharedFromThis<TableViewController>();
    // Weak pointers: the controller owns the table through m_tableView, so the table holding it
    // strongly would form a cycle.
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (m_tableView) {
        if (auto selected = m_tableView->indexPathForSelectedRow())
            m_tableView->deselectRow(*selected, animated);
    }
}
