/*
 * Loads the star names once when the view loads and shows them as a sectioned table with a side
 * index. takeReply turns the reply into two parallel vectors: m_headArr, one title per section,
 * and m_nameArr, that section's names. The table callbacks read both with bounds checks. A tapped
 * name creates a photo wall for that star and pushes it onto the navigation stack.
 */
#include "catalogue/StarsTableViewController.h"

#include "catalogue/BackButtonBuilder.h"
#include "catalogue/WaterFlowViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"

StarsTableViewController::StarsTableViewController()
    : TableViewController("StarsTableViewController")
{
}

std::shared_ptr<StarsTableViewController> StarsTableViewController::create()
{
    return std::make_shared<StarsTableViewController>();
}

void StarsTableViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    goToBack();
    // Cleared before loading, because takeReply only appends.
    m_headArr.clear();
    m_nameArr.clear();
    loadData();
}

void StarsTableViewController::loadData()
{
    auto self = sharedFromThis<StarsTableViewController>();
    // The overlay holds the list as its delegate only weakly.
    KQUtil::addProgressHUBInView(view(), std::nullopt, std::weak_ptr<ProgressOverlayDelegate>(self));

    // Both callbacks keep the list alive until they have run.
    LogicManager::getSingleton()->getStarsManager()->getStarsFirstNamesuccess(
        [self](const Json& reply) {
            // The reply is taken in before the reload, so the table redraws with the new sections;
            // the overlay is removed in both outcomes.
            self->takeReply(reply);
            self->tableView()->reloadData();
            KQUtil::removeProgressHUB(self->view());
        },
        [self] {
            KQUtil::removeProgressHUB(self->view());
            KQUtil::toast(kFailureText, self->view());
        });
}

void StarsTableViewController::takeReply(const Json& reply)
{
    if (!reply.is_object())
        return;
    const auto list = reply.find("name_list");
    if (list == reply.end() || !list->is_array())
        return;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto index = entry.find("index");
        const auto names = entry.find("names");
        // An entry without a string index or a names list is skipped whole, so m_headArr and
        // m_nameArr keep equal lengths.
        if (index == entry.end() || !index->is_string() || names == entry.end() || !names->is_array())
            continue;
        // For example, {"index":"A","names":["x",3,"y"]} adds the title "A" and a section of "x"
        // and "y"; a names list holding no strings still adds an empty section.
        std::vector<std::string> section;
        for (const Json& name : *names) {
            if (name.is_string())
                section.push_back(name.get<std::string>());
        }
        m_headArr.push_back(index->get<std::string>());
        m_nameArr.push_back(std::move(section));
    }
}

void StarsTableViewController::goToBack()
{
    // Captured weakly, so the back button does not keep the list alive.
    std::weak_ptr<StarsTableViewController> weak
        = sharedFromThis<StarsTableViewController>();
    BackButtonBuilder::install(*this, [weak] {
        if (auto self = weak.lock())
            self->popview();
    });
}

void StarsTableViewController::popview()
{
    BackButtonBuilder::pop(*this);
}

int StarsTableViewController::numberOfSections(TableView&)
{
    return static_cast<int>(m_nameArr.size());
}

int StarsTableViewController::numberOfRowsInSection(TableView&, int section)
{
    // Sections out of range have no rows.
    if (section < 0 || section >= static_cast<int>(m_nameArr.size()))
        return 0;
    return static_cast<int>(m_nameArr[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<TableViewCell> StarsTableViewController::cellForRow(TableView& tableView, IndexPath indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = TableViewCell::create(TableViewCellStyle::Value1, kCellIdentifier);
    // A negative section or row becomes a huge unsigned value and fails the bounds check below.
    const auto section = static_cast<std::size_t>(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (section < m_nameArr.size() && row < m_nameArr[section].size())
        cell->textLabel()->setText(m_nameArr[section][row]);
    return cell;
}

std::vector<std::string> StarsTableViewController::sectionIndexTitles(TableView&)
{
    // Returned by value, with one entry per section.
    return m_headArr;
}

std::optional<double> StarsTableViewController::heightForHeaderInSection(TableView&, int)
{
    return kHeaderHeight;
}

std::shared_ptr<View> StarsTableViewController::viewForHeaderInSection(TableView&, int section)
{
    // The header spans the controller's view width; its label sits 15 points in and is 50 wide.
    auto header = View::create(Rect::make(0, 0, view()->frame().width(), kHeaderHeight));
    header->setBackgroundColor(Color::rgb255(244, 244, 244, 0.8));
    auto label = Label::create(Rect::make(15, 0, 50, kHeaderHeight));
    if (section >= 0 && section < static_cast<int>(m_headArr.size()))
        label->setText(m_headArr[static_cast<std::size_t>(section)]);
    label->setBackgroundColor(Color::clear());
    header->addSubview(label);
    return header;
}

void StarsTableViewController::didSelectRow(TableView&, IndexPath indexPath)
{
    const auto section = static_cast<std::size_t>(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (section >= m_nameArr.size() || row >= m_nameArr[section].size())
        return;
    // A new wall per tap, named before it is pushed, since the wall asks for its photographs by
    // that name when its view loads.
    auto wall = WaterFlowViewController::create();
    wall->setManName(m_nameArr[section][row]);
    // Without a navigation controller the wall is simply dropped.
    if (auto navigation = navigationController())
        navigation->pushViewController(wall, true);
}
