#pragma once

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

class ScrollView;

// The first-launch guide: four full-screen pictures swiped sideways, a page indicator that follows
// when a swipe settles, and on the last page the button that ends the guide for good and presents
// the home screen's stack over it.
class StartGuideViewController : public ViewController, public ScrollViewDelegate {
public:
    static constexpr int kPageCount = 4;
    static constexpr int kPageControlTag = 101;
    static constexpr double kPageWidth = 768;
    static constexpr double kPageHeight = 1004;
    static constexpr const char* kFirstLaunchKey = "firstLaunch";

    StartGuideViewController();
    static std::shared_ptr<StartGuideViewController> create();

    void viewDidLoad() override;
    // Moves the indicator to the page the pager settled on; only the plain pager counts.
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;
    // Clears "firstLaunch" on disk and presents a new stack with the home screen as root.
    void pushToMainView();

    [[nodiscard]] std::shared_ptr<ScrollView> startScrollView() const { return m_startScrollView; }
    void setStartScrollView(std::shared_ptr<ScrollView> scrollView) { m_startScrollView = std::move(scrollView); }

private:
    std::shared_ptr<ScrollView> m_startScrollView;
};
