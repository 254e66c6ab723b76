/*
 * The splash is built entirely in its factory: build creates the spinning circle, the background
 * picture sized to the view's height and the loading label, then schedules a one-shot timer. When
 * the timer fires, and only if the splash still exists, it presents the controller it was given,
 * with the transition style that was passed in. The two-argument create uses the default
 * one-second delay.
 */
#include "screens/StartViewController.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/Font.h"
#include "platform/packages/SpinAnimation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

StartViewController::StartViewController() = default;

std::shared_ptr<StartViewController> StartViewController::create(std::shared_ptr<ViewController> controller,
    ModalTransitionStyle animation)
{
    return create(std::move(controller), animation, kDefaultDelay);
}

std::shared_ptr<StartViewController> StartViewController::create(std::shared_ptr<ViewController> controller,
    ModalTransitionStyle animation, double delay)
{
    auto splash = std::make_shared<StartViewController>();
    splash->build(std::move(controller), animation, delay);
    return splash;
}

void StartViewController::build(std::shared_ptr<ViewController> controller, ModalTransitionStyle animation,
    double delay)
{
    m_spinner = ImageView::create(Picture::named("circle.png"));
    m_spinner->setFrame({ 235, 811, 35, 35 });
    m_spinner->setUserInteractionEnabled(true);
    SpinAnimation::spin(m_spinner, 1, kSecondsPerTurn, kSpinRepeatCount);

    m_background = ImageView::create(Picture::named("guide_04.png"));
    // Loads the view, so viewDidLoad runs here, before the content is placed.
    const auto ownView = view();
    // The width is fixed at 768, while the height follows the loaded view.
    m_background->setFrame({ 0, 0, 768, ownView->frame().size.height });

    auto label = Label::create({ 280, 806, 350, 50 }, kLoadingText);
    label->setFont(Font::systemFont(25));
    label->setBackgroundColor(Color::clear());

    ownView->addSubview(m_background);
    // The spinner and the label sit inside the background; because the background is at the
    // origin, their frames match the view's coordinates.
    m_background->addSubview(m_spinner);
    m_background->addSubview(label);

    // With a null controller no style is set, and the timer later presents nothing.
    if (controller)
        controller->setModalTransitionStyle(animation);
    // The timer alone holds the controller until it fires; it fires once.
    std::weak_ptr<StartViewController> weak = sharedFromThis<StartViewController>();
    // The timer holds the splash weakly: if the splash is gone when the timer fires, nothing is
    // presented.
    Timer::scheduled(delay, false, [weak, controller = std::move(controller)](Timer&) {
        if (auto self = weak.lock())
            self->timerFireMethod(controller);
    });
}

void StartViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // This runs during build, since build's view access is what loads the view.
    Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait, false);
}

void StartViewController::timerFireMethod(const std::shared_ptr<ViewController>& controller)
{
    // A null controller is skipped here, so the timer's firing then shows nothing new.
    if (controller)
        presentViewController(controller, true);
}
