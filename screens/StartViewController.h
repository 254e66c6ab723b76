#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class ImageView;
class Timer;

// The splash: the window's root for the whole run. It shows the last guide picture with a spinning
// circle and a loading text, and after a one-shot delay presents the stack it was made with over
// itself, once; it stays underneath and never rotates.
class StartViewController : public ViewController {
public:
    static constexpr double kDefaultDelay = 1.0;
    static constexpr double kSecondsPerTurn = 0.5;
    static constexpr int kSpinRepeatCount = 5;
    static constexpr const char* kLoadingText = "正在努力加载中...";

    StartViewController();
    // Builds the content at once (the view loads here), hands `animation` to the controller and
    // schedules the timer that presents it.
    static std::shared_ptr<StartViewController> create(std::shared_ptr<ViewController> controller,
        ModalTransitionStyle animation);
    static std::shared_ptr<StartViewController> create(std::shared_ptr<ViewController> controller,
        ModalTransitionStyle animation, double delay);

    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotate() const override { return false; }

    // Presents the controller the timer carries, animated.
    void timerFireMethod(const std::shared_ptr<ViewController>& controller);

    [[nodiscard]] std::shared_ptr<ImageView> background() const { return m_background; }
    [[nodiscard]] std::shared_ptr<ImageView> spinner() const { return m_spinner; }

private:
    void build(std::shared_ptr<ViewController> controller, ModalTransitionStyle animation, double delay);

    std::shared_ptr<ImageView> m_background;
    std::shared_ptr<ImageView> m_spinner;
};
