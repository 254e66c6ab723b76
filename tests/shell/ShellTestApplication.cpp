#include <QApplication>

#include "platform/packages/WebView.h"
#include "tests/support/TestApplication.h"

// The desktop window is a widget: this program gets the application object the shell itself makes.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv)
{
    return WebView::makeApplication(argc, argv);
}
