#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// A controller of a table: its view is the table of its layout file (the root or the first table
// inside it), or a table of the screen's size, and it is that table's data source and delegate.
// A row selected before the controller goes off screen is deselected when it comes back.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(std::string layoutName = {});

    // Loads the view on first use.
    std::shared_ptr<TableView> tableView();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView& tableView, int section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, IndexPath indexPath) override { return nullptr; }

private:
    std::shared_ptr<TableView> m_tableView;
};
