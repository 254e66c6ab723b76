#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"

class TableView;
class TableViewCell;

// What a table view asks for its content. Only the rows and their cells must be answered.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView& tableView) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Usually a cell from tableView.dequeueReusableCell(), else a new one.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, IndexPath indexPath) = 0;
    // A section with a title and no header view of the delegate's gets a plain header with it.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, int section)
    {
        return std::nullopt;
    }
    // The titles of the index along the right edge; none shows no index.
    virtual std::vector<std::string> sectionIndexTitles(TableView& tableView) { return {}; }
    // The section a tap on the index title at `index` scrolls to.
    virtual int sectionForSectionIndexTitle(TableView& tableView, const std::string& title, int index)
    {
        return index;
    }
};
