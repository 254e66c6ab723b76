#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/SharedFromThis.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

class NavigationController;
class NavigationItem;

// How a presented controller comes on screen (the numbers are the platform's).
enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
// Where a presented controller's view goes: the whole window, or a 540 x 620 sheet in the middle
// over a dimmed window.
enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };

// Manages one screen: its view, loaded on first use, and its place among other controllers
// (navigation stack, modal presentation, children).
//
// The view comes from loadView(): the layout file resources/layouts/<name>.json, where the name
// is the one given at creation or else the class name; without such a file, a plain view of the
// screen's bounds. A subclass may override loadView() and build its view in code.
//
// Controllers live in std::shared_ptr: derive, and make them with std::make_shared.
class ViewController : public Responder, public SharedFromThis<ViewController> {
public:
    using OutletSetter = std::function<void(std::shared_ptr<View>)>;

    explicit ViewController(std::string layoutName = {});
    ~ViewController() override;

    static std::shared_ptr<ViewController> create(std::string layoutName = {});

    // The view, loaded (and viewDidLoad called) on the first call.
    std::shared_ptr<View> view();
    [[nodiscard]] bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);

    // The layout file's name: the one given at creation, else the class name.
    [[nodiscard]] std::string layoutName() const;
    // The dynamic class name ("TryGlassViewController").
    [[nodiscard]] std::string className() const;

    // Outlets and actions that loading a layout file connects by name. Register them before the
    // view loads (the constructor is a good place). An action's handler runs only while the
    // controller is alive.
    void registerOutlet(const std::string& name, OutletSetter setter);
    void registerAction(const std::string& name, Control::Handler handler);

    // Life cycle, for subclasses to override (call the base).
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { }
    virtual void viewDidAppear(bool animated) { }
    virtual void viewWillDisappear(bool animated) { }
    virtual void viewDidDisappear(bool animated) { }
    virtual void didReceiveMemoryWarning() { }
    [[nodiscard]] virtual bool shouldAutorotate() const { return true; }

    // Made on first use.
    std::shared_ptr<NavigationItem> navigationItem();
    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    // Whether a navigation controller may move the top of this controller's scroll view (its
    // view, or else the view's first subview, when it is a ContentInsetting view such as a scroll
    // view or a web view) below the status and navigation bars, which on
    // system 7.0 and later lie over the view. On by default.
    [[nodiscard]] bool automaticallyAdjustsScrollViewInsets() const { return m_automaticallyAdjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_automaticallyAdjustsScrollViewInsets = adjusts; }

    // Containment. A navigation controller makes its stack its children.
    [[nodiscard]] std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const
    {
        return m_children;
    }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    // The nearest navigation controller among this controller and its ancestors.
    [[nodiscard]] std::shared_ptr<NavigationController> navigationController() const;

    // Modal presentation. The presenter is the outermost ancestor of this controller; its
    // presented controller's view goes into the window above the presenter's view. Presenting
    // while something is already presented does nothing. `completion` runs when the view is in
    // place (at once when not animated).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
        std::function<void()> completion = {});
    // Dismisses what this controller presented (with everything presented above it), or, when it
    // presented nothing, this controller itself. The links are cut at once; the view leaves when
    // the transition ends, and `completion` runs then.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    [[nodiscard]] std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    [[nodiscard]] ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }
    [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }

    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;

    // The appearance calls, forwarded to the children that are on screen with this controller.
    // Containers (window, navigation, presentation) call these; a controller's own code rarely needs to.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };

    // True between viewWillAppear and viewWillDisappear: the view is (coming) on screen.
    [[nodiscard]] bool isOnScreen() const
    {
        return m_appearState == AppearState::Appearing || m_appearState == AppearState::Appeared;
    }

    // Children that appear and disappear with this controller. The base: every child whose view
    // is loaded and inside this controller's view.
    [[nodiscard]] virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;

private:
    friend class Window;
    friend class NavigationController;

    void connectLayout();

    std::string m_layoutName;
    std::string m_title;
    std::shared_ptr<View> m_view;
    bool m_loadingView = false;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::map<std::string, OutletSetter> m_outlets;
    std::map<std::string, Control::Handler> m_actions;

    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;

    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::shared_ptr<View> m_presentationView; // the view put into the window: the view, or a dimmed sheet holder
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    AppearState m_appearState = AppearState::Disappeared;
    bool m_appearAnimated = false;

    bool m_automaticallyAdjustsScrollViewInsets = true;
    // What a navigation controller added to the top inset of m_adjustedScrollView, so that it can
    // change its share later without touching the screen's own.
    std::weak_ptr<View> m_adjustedScrollView;
    double m_adjustedTopInset = 0;
};
