#include "screens/SetupViewController.h"

#include "platform/ui/TapGestureRecognizer.h"

SetupViewController::SetupViewController() = default;

std::shared_ptr<SetupViewController> SetupViewController::create()
{
    return std::make_shared<SetupViewController>();
}

void SetupViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
}

void SetupViewController::pushWeb(TapGestureRecognizer&) { }

void SetupViewController::backBtn() { }
