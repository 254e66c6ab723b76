#pragma once

#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

class TableView;
class View;

// A table view's delegate also hears its scroll view calls. Answers left at their defaults use
// the table's own values (rowHeight(), sectionHeaderHeight()).
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView& tableView, IndexPath indexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView& tableView, int section)
    {
        return std::nullopt;
    }
    // Asked each time the section's header comes into view; null: the plain header of the
    // section's title, if any.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
    // A row was tapped (and is now the selected row).
    virtual void didSelectRow(TableView& tableView, IndexPath indexPath) { }
};
