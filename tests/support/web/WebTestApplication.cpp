#include <QApplication>

#include "platform/packages/WebView.h"
#include "tests/support/TestApplication.h"

// Programs that run web views or the desktop window: their application object is the one the
// browser engine and the widgets need, made before anything else asks for one.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv)
{
    return WebView::makeApplication(argc, argv);
}
