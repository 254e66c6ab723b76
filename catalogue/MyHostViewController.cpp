/*
 * Builds the category strip: a tab pager that is its own data source and delegate, giving one tab
 * label and one glasses grid per title in m_listArr. Each grid gets the shared delegate, a frame
 * under the tabs and its title.
 */
#include "catalogue/MyHostViewController.h"

#include "catalogue/GlassTableViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// Gives empty text for a non-list or an index outside it, so a tab or grid past the titles gets an
// empty title.
std::string titleAt(const Json& list, int index)
{
    if (!list.is_array() || index < 0 || static_cast<std::size_t>(index) >= list.size())
        return {};
    return JsonText::describe(list[static_cast<std::size_t>(index)]);
}

} // namespace

std::shared_ptr<MyHostViewController> MyHostViewController::create()
{
    return std::make_shared<MyHostViewController>();
}

void MyHostViewController::viewDidLoad()
{
    auto self = sharedFromThis<MyHostViewController>();
    // Both are passed weakly and set before the base's viewDidLoad, so they are in place when it
    // runs.
    setDataSource(std::weak_ptr<TabPagerDataSource>(self));
    setDelegate(std::weak_ptr<TabPagerDelegate>(self));
    TabPagerViewController::viewDidLoad();
}

void MyHostViewController::didReceiveMemoryWarning()
{
    TabPagerViewController::didReceiveMemoryWarning();
}

int MyHostViewController::numberOfTabsForViewPager(TabPagerViewController&)
{
    return m_listArr.is_array() ? static_cast<int>(m_listArr.size()) : 0;
}

std::shared_ptr<View> MyHostViewController::viewForTabAtIndex(TabPagerViewController&, int index)
{
    auto label = Label::create();
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::systemFont(kTabFontSize));
    label->setText(titleAt(m_listArr, index));
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::black());
    label->sizeToFit();
    return label;
}

std::shared_ptr<ViewController> MyHostViewController::contentViewControllerForTabAtIndex(TabPagerViewController&,
    int index)
{
    auto grid = GlassTableViewController::create();
    grid->setDelegate(m_MIdDelegate);
    // The grid's view loads before it has its title: its first request waits until it is drawn.
    const Rect screen = Screen::mainScreen().bounds();
    // For example, a 768 x 1024 screen gives the frame (0, 20, 768, 268).
    grid->view()->setFrame(Rect::make(0, kGridTop, screen.width(), screen.height() - kGridHeightCut));
    grid->setTitStr(titleAt(m_listArr, index));
    return grid;
}

void MyHostViewController::didChangeTabToIndex(TabPagerViewController&, int) { }

double MyHostViewController::valueForOption(TabPagerViewController&, TabPagerOption option, double defaultValue)
{
    switch (option) {
    case TabPagerOption::TabLocation:
        return 1.0;
    case TabPagerOption::StartFromSecondTab:
    case TabPagerOption::CenterCurrentTab:
        // Returning 0 turns both options off; every option not listed keeps the pager's default.
        return 0;
    default:
        return defaultValue;
    }
}

Color MyHostViewController::colorForComponent(TabPagerViewController&, TabPagerComponent component, Color defaultColor)
{
    // Only the indicator gets its own colour, a blue at 0.9 alpha; every other component keeps the
    // default.
    if (component == TabPagerComponent::Indicator)
        return Color::rgb255(17, 121, 247, 0.9);
    return defaultColor;
}
