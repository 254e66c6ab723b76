#include "shell/PlainRootDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

bool PlainRootDelegate::didFinishLaunching(Application&, const Json&)
{
    m_window = Window::create(Screen::mainScreen().bounds());
    m_window->setBackgroundColor(Color::whiteColor());

    auto root = ViewController::create();
    auto view = root->view();
    view->setBackgroundColor(Color::whiteColor());
    const Rect area = view->bounds();

    auto title = Label::create(Rect::make(0, area.midY() - 60, area.width(), 60), kTitle);
    title->setFont(Font::boldSystemFont(40));
    title->setTextAlignment(TextAlignment::Center);
    title->setAutoresizingMask(Autoresizing::FlexibleWidth);
    view->addSubview(title);

    auto button = Button::create(Rect::make(area.midX() - 100, area.midY() + 20, 200, 50));
    button->setTitle("进入", ControlState::Normal);
    button->setTitleColor(Color::whiteColor(), ControlState::Normal);
    button->setTitleColor(Color::white(1, 0.5), ControlState::Highlighted);
    button->setBackgroundColor(Color::rgb(17 / 255.0, 121 / 255.0, 247 / 255.0, 0.9));
    button->setCornerRadius(8);
    view->addSubview(button);

    m_window->setRootViewController(root);
    m_window->makeKeyAndVisible();
    return true;
}
