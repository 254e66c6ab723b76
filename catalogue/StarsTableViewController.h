#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/ui/TableViewController.h"

// The star models' names as an indexed table: one section per index letter, in the server's
// order, with the letters also in the side index. Tapping a name opens that star's photo wall.
// Its table comes from the layout file "StarsTableViewController".
class StarsTableViewController : public TableViewController, public ProgressOverlayDelegate {
public:
    static constexpr double kHeaderHeight = 20;
    static constexpr const char* kCellIdentifier = "cellID";
    static constexpr const char* kFailureText = "请求失败";

    StarsTableViewController();
    static std::shared_ptr<StarsTableViewController> create();

    // One title per section: the headers and the side index.
    [[nodiscard]] const std::vector<std::string>& headArr() const { return m_headArr; }
    // Per section, the star names of its rows.
    [[nodiscard]] const std::vector<std::vector<std::string>>& nameArr() const { return m_nameArr; }

    void viewDidLoad() override;
    // Shows the key window's overlay and asks the server for the name list, once.
    void loadData();
    void goToBack();
    void popview();

    int numberOfSections(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, IndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitles(TableView& tableView) override;
    std::optional<double> heightForHeaderInSection(TableView& tableView, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, IndexPath indexPath) override;

private:
    // Appends the usable entries of a name-list reply; anything malformed is passed over.
    void takeReply(const Json& reply);

    std::vector<std::string> m_headArr;
    std::vector<std::vector<std::string>> m_nameArr;
};
