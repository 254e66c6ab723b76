#include <QApplication>

#include "platform/packages/WebView.h"
#include "tests/support/TestApplication.h"

// This program's tests run web views: its application object is the one the browser engine needs.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv)
{
    return WebView::makeApplication(argc, argv);
}
