#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class TapGestureRecognizer;

// The about panel: four tiles, each a plain view from the layout file, that open the shop's
// information pages 1 to 4. It keeps the navigation bar hidden and has a back button of its own.
class SetupViewController : public ViewController {
public:
    SetupViewController();
    static std::shared_ptr<SetupViewController> create();

    [[nodiscard]] const std::shared_ptr<View>& btn1() const { return m_btn1; }
    void setBtn1(std::shared_ptr<View> view) { m_btn1 = std::move(view); }
    [[nodiscard]] const std::shared_ptr<View>& btn2() const { return m_btn2; }
    void setBtn2(std::shared_ptr<View> view) { m_btn2 = std::move(view); }
    [[nodiscard]] const std::shared_ptr<View>& btn3() const { return m_btn3; }
    void setBtn3(std::shared_ptr<View> view) { m_btn3 = std::move(view); }
    [[nodiscard]] const std::shared_ptr<View>& btn4() const { return m_btn4; }
    void setBtn4(std::shared_ptr<View> view) { m_btn4 = std::move(view); }

    // Styles the tiles and gives each its tag and its own tap recogniser.
    void viewDidLoad() override;
    // Opens the information page of the tapped tile, animated.
    void pushWeb(TapGestureRecognizer& recognizer);
    // Pops the panel without animation.
    void backBtn();

private:
    std::shared_ptr<View> m_btn1;
    std::shared_ptr<View> m_btn2;
    std::shared_ptr<View> m_btn3;
    std::shared_ptr<View> m_btn4;
};
