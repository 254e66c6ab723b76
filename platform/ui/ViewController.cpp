/*
 * Implements the screen controller: a view loaded lazily from a named layout file, with outlets
 * and actions wired by name; parent and child containment; modal presentation and dismissal; and
 * appearance callbacks. Presentation always goes through the outermost ancestor, which holds its
 * presented controller strongly, while the presented controller keeps only a weak link back.
 * Presenting and dismissing begin appearance transitions on both sides (the presenter only when
 * the window is covered), run a View::animate() transition, and end the transitions in its
 * completion. The appearance state makes repeated begin and end calls do nothing, and both are
 * forwarded to on-screen children.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kTransitionDuration = 0.3;
constexpr double kSheetWidth = 540;
constexpr double kSheetHeight = 620;

// Every style except FormSheet fills the window and hides the presenter, so only those styles send
// the presenter appearance calls.
bool coversWindow(ModalPresentationStyle style)
{
    return style != ModalPresentationStyle::FormSheet;
}

// Climbs the parent links to the root; a controller with no parent returns itself.
std::shared_ptr<ViewController> outermost(std::shared_ptr<ViewController> controller)
{
    while (auto parent = controller->parentViewController())
        controller = parent;
    return controller;
}

} // namespace

ViewController::ViewController(std::string layoutName) : m_layoutName(std::move(layoutName)) { }

ViewController::~ViewController() = default;

std::shared_ptr<ViewController> ViewController::create(std::string layoutName)
{
    return std::make_shared<ViewController>(std::move(layoutName));
}

std::shared_ptr<View> ViewController::view()
{
    // m_loadingView stops recursion when loadView(), or code it calls, asks for view() again
    // before the view is set.
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        m_loadingView = false;
        // When loadView() set no view (no layout file, or a failed load), a plain view the size of
        // the main screen is used.
        if (!m_view)
            setView(View::create(Screen::mainScreen().bounds()));
        viewDidLoad();
    }
    if (m_view && m_view->m_viewController.expired())
        m_view->m_viewController = weak_from_this();
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The old view is unlinked only if it still points at this controller, so a view that another
    // controller has taken keeps its link.
    if (m_view && m_view->m_viewController.lock().get() == this)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = weak_from_this();
}

std::string ViewController::className() const
{
    // Gets the dynamic type's name through RTTI and demangles it; if demangling fails, the mangled
    // name is used.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Drops namespaces, so app::MainController becomes MainController.
    if (auto colons = name.rfind("::"); colons != std::string::npos)
        name = name.substr(colons + 2);
    return name;
}

std::string ViewController::layoutName() const
{
    return m_layoutName.empty() ? className() : m_layoutName;
}

void ViewController::registerOutlet(const std::string& name, OutletSetter setter)
{
    // A second registration under the same name replaces the first.
    m_outlets[name] = std::move(setter);
}

void ViewController::registerAction(const std::string& name, Control::Handler handler)
{
    m_actions[name] = std::move(handler);
}

void ViewController::loadView()
{
    const auto path = LayoutLoader::pathForLayout(layoutName());
    if (!path)
        return;
    LayoutConnections connections;
    connections.outlets = m_outlets;
    // The controls outlive nothing of ours: each action looks the controller up when it fires.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (const auto& [name, handler] : m_actions) {
        // Each wrapper looks its handler up again when it fires, so a handler registered again
        // after loading is the one that runs.
        connections.actions[name] = [weak, name](Control& sender) {
            auto self = weak.lock();
            if (!self)
                return;
            auto it = self->m_actions.find(name);
            if (it != self->m_actions.end()) {
                // The handler is copied before the call, so it may replace its own entry while it
                // runs.
                const auto handler = it->second;
                handler(sender);
            }
        };
    }
    if (auto view = LayoutLoader::shared().loadFile(*path, &connections))
        setView(std::move(view));
    else
        Log::write("layout file could not be loaded: " + path->string());
}

std::shared_ptr<NavigationItem> ViewController::navigationItem()
{
    if (!m_navigationItem) {
        // Created lazily with the current title; setTitle() keeps it up to date after that.
        m_navigationItem = NavigationItem::create();
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem;
}

void ViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_navigationItem)
        m_navigationItem->setTitle(m_title);
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    // Ignores null, this controller itself, and a child already added, so adding the same child
    // twice leaves one entry.
    if (!child || child.get() == this || child->parentViewController().get() == this)
        return;
    // Detaches the child from any previous parent first, so a child is in at most one list.
    child->removeFromParentViewController();
    child->m_parent = weak_from_this();
    m_children.push_back(child);
}

void ViewController::removeFromParentViewController()
{
    auto parent = m_parent.lock();
    m_parent.reset();
    if (!parent)
        return;
    // The strong reference keeps this object alive while the parent's shared_ptr to it is erased.
    auto keep = weak_from_this().lock();
    std::erase_if(parent->m_children, [this](const auto& c) { return c.get() == this; });
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    auto controller = std::const_pointer_cast<ViewController>(weak_from_this().lock());
    while (controller) {
        // Checks this controller first, then each ancestor; returns null when none is a
        // NavigationController.
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            return navigation;
        controller = controller->parentViewController();
    }
    return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    return m_view ? m_view->superview() : nullptr;
}

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const
{
    std::vector<std::shared_ptr<ViewController>> children;
    if (!m_view)
        return children;
    // Children with no loaded view, or whose view lies outside this controller's view, get no
    // appearance calls.
    for (const auto& child : m_children)
        if (child->isViewLoaded() && child->m_view->isDescendantOf(m_view.get()))
            children.push_back(child);
    return children;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    auto keep = weak_from_this().lock();
    if (appearing) {
        // A second begin in the same direction does nothing and is not forwarded to the children.
        if (m_appearState == AppearState::Appearing || m_appearState == AppearState::Appeared)
            return;
        // Loads the view before viewWillAppear, so that callback can use it.
        view();
        m_appearState = AppearState::Appearing;
        m_appearAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearState == AppearState::Disappearing || m_appearState == AppearState::Disappeared)
            return;
        m_appearState = AppearState::Disappearing;
        m_appearAnimated = animated;
        viewWillDisappear(animated);
    }
    for (const auto& child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    auto keep = weak_from_this().lock();
    // End acts only on a transition in progress; otherwise neither this controller nor its
    // children are told anything.
    if (m_appearState == AppearState::Appearing) {
        m_appearState = AppearState::Appeared;
        viewDidAppear(m_appearAnimated);
    } else if (m_appearState == AppearState::Disappearing) {
        m_appearState = AppearState::Disappeared;
        viewDidDisappear(m_appearAnimated);
    } else {
        return;
    }
    for (const auto& child : appearanceChildren())
        child->endAppearanceTransition();
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
    std::function<void()> completion)
{
    auto self = weak_from_this().lock();
    if (!controller || !self)
        return;
    // Presents from the root ancestor, so a request from a contained child goes through its
    // container.
    auto presenter = outermost(self);
    // Refuses when the root already presents something, or when the controller is already
    // presented, has a parent, or is the root itself.
    if (presenter->m_presented || controller->presentingViewController() || controller->parentViewController()
        || controller == presenter) {
        Log::write("present: the controller cannot be presented now");
        return;
    }
    // Uses the presenter view's window, else the key window; with neither, the view is laid out to
    // the main screen's bounds and the transition ends at once.
    std::shared_ptr<Window> window = presenter->isViewLoaded() ? presenter->m_view->window() : nullptr;
    if (!window)
        window = Application::shared().keyWindow();

    // The links are set before the view loads, so viewDidLoad already sees
    // presentingViewController().
    presenter->m_presented = controller;
    controller->m_presenting = presenter;

    const Rect area = window ? window->bounds() : Screen::mainScreen().bounds();
    auto view = controller->view();
    std::shared_ptr<View> holder;
    std::shared_ptr<View> moving;
    if (coversWindow(controller->m_presentationStyle)) {
        view->setFrame(area);
        holder = view;
        moving = view;
    } else {
        // The sheet sits in the middle over a dimmed window that takes every touch outside it.
        holder = View::create(area);
        holder->setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
        holder->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // For a 1024 x 768 area, the sheet's frame is (242, 74, 540, 620).
        view->setFrame(Rect::make(area.midX() - kSheetWidth / 2, area.midY() - kSheetHeight / 2, kSheetWidth, kSheetHeight));
        holder->addSubview(view);
        moving = view;
    }
    controller->m_presentationView = holder;

    const bool covers = coversWindow(controller->m_presentationStyle);
    // A form sheet leaves the presenter showing, so the presenter gets disappearance calls only
    // when it is covered.
    if (covers)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    if (window)
        window->addPresentationView(holder);

    // Ends the presented side first, then the presenter; the animation's finished flag is ignored.
    auto finish = [controller, presenter, covers, completion = std::move(completion)](bool) {
        controller->endAppearanceTransition();
        if (covers)
            presenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Without animation or a window, everything ends now, and completion runs before this method
    // returns.
    if (!animated || !window) {
        finish(true);
        return;
    }
    // A cross dissolve fades the holder in from alpha 0; every other transition style slides the
    // view up from one area height below its place.
    if (controller->m_transitionStyle == ModalTransitionStyle::CrossDissolve) {
        holder->setAlpha(0);
        View::animate(kTransitionDuration, [holder] { holder->setAlpha(1); }, finish);
    } else {
        const Point target = moving->center();
        // In a 768-high area, a center y of 384 starts at 1152.
        moving->setCenter({target.x, target.y + area.size.height});
        View::animate(kTransitionDuration, [moving, target] { moving->setCenter(target); }, finish);
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    auto self = weak_from_this().lock();
    if (!self)
        return;
    auto outer = outermost(self);
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ViewController> target;
    // Called on a presenter, this dismisses what it presented; called on a presented controller or
    // one of its children, it dismisses that presented controller.
    if (outer->m_presented) {
        presenter = outer;
        target = outer->m_presented;
    } else if (auto presenting = outer->m_presenting.lock()) {
        presenter = presenting;
        target = outer;
    } else {
        // Nothing presented and not presented: nothing happens, and the completion never runs.
        return;
    }
    // Whatever the target presented goes with it, at once.
    if (target->m_presented)
        target->dismissViewController(false);

    // The links are cut before the transition, so a new presentation can start while the old view
    // is still leaving.
    presenter->m_presented.reset();
    target->m_presenting.reset();
    auto holder = target->m_presentationView;
    const bool covers = coversWindow(target->m_presentationStyle);
    target->beginAppearanceTransition(false, animated);
    if (covers)
        presenter->beginAppearanceTransition(true, animated);

    auto finish = [target, presenter, holder, covers, completion = std::move(completion)](bool) {
        // Presented again in the meantime: its view stays.
        if (!target->presentingViewController() && holder) {
            holder->removeFromSuperview();
            target->m_presentationView.reset();
        }
        target->endAppearanceTransition();
        if (covers)
            presenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Without animation, or when the holder is in no superview, everything ends now.
    if (!animated || !holder || !holder->superview()) {
        finish(true);
        return;
    }
    if (target->m_transitionStyle == ModalTransitionStyle::CrossDissolve) {
        // After the fade, alpha is set back to 1, so the view is opaque if it is presented again.
        View::animate(kTransitionDuration, [holder] { holder->setAlpha(0); }, [holder, finish](bool done) {
            holder->setAlpha(1);
            finish(done);
        });
    } else {
        auto moving = target->view();
        const Point start = moving->center();
        // Slides the view down by the height of the holder's superview.
        const double height = holder->superview()->bounds().size.height;
        View::animate(kTransitionDuration, [moving, start, height] { moving->setCenter({start.x, start.y + height}); },
            [moving, start, finish](bool done) {
                // After the slide, the center is put back, so a later presentation starts from the
                // view's own place.
                moving->setCenter(start);
                finish(done);
            });
    }
}
