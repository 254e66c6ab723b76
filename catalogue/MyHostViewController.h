#pragma once

#include <memory>

#include "catalogue/PeiDaiDelegate.h"
#include "platform/foundation/Json.h"
#include "platform/packages/TabPagerViewController.h"

class GlassTableViewController;

// The category strip under the try-on screen's photo: one tab per category title and, as its
// page, a glasses grid of that category, made the first time the tab is needed. The strip is its
// own pager's data source and delegate.
class MyHostViewController : public TabPagerViewController, public TabPagerDataSource, public TabPagerDelegate {
public:
    static constexpr double kTabFontSize = 13;
    // The grid's frame within its page: (0, kGridTop, screen width, screen height - kGridHeightCut).
    static constexpr double kGridTop = 20;
    static constexpr double kGridHeightCut = 756;

    MyHostViewController() = default;
    static std::shared_ptr<MyHostViewController> create();

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    int numberOfTabsForViewPager(TabPagerViewController& pager) override;
    // A new label with the title: clear, system font 13, centred, black, sized to its text.
    std::shared_ptr<View> viewForTabAtIndex(TabPagerViewController& pager, int index) override;
    // A new grid of the title, with MIdDelegate() as its delegate and its view loaded.
    std::shared_ptr<ViewController> contentViewControllerForTabAtIndex(TabPagerViewController& pager,
        int index) override;
    void didChangeTabToIndex(TabPagerViewController& pager, int index) override;
    double valueForOption(TabPagerViewController& pager, TabPagerOption option, double defaultValue) override;
    Color colorForComponent(TabPagerViewController& pager, TabPagerComponent component, Color defaultColor) override;

    // The category titles in tab order; set before the view loads, fixed once it has. Anything but
    // a list gives no tabs.
    [[nodiscard]] const Json& listArr() const { return m_listArr; }
    void setListArr(Json listArr) { m_listArr = std::move(listArr); }
    // The try-on screen, handed to every grid as its delegate. Held strongly, as the grids hold it:
    // the screen and its strip live for the whole run.
    [[nodiscard]] const std::shared_ptr<PeiDaiDelegate>& MIdDelegate() const { return m_MIdDelegate; }
    void setMIdDelegate(std::shared_ptr<PeiDaiDelegate> delegate) { m_MIdDelegate = std::move(delegate); }

private:
    Json m_listArr;
    std::shared_ptr<PeiDaiDelegate> m_MIdDelegate;
};
