#include "platform/graphics/GraphicsApplication.h"
#include "tests/support/TestApplication.h"

// Programs that draw, without web views or the desktop window: the plain application object,
// made by the test main on the main thread before any test runs.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv)
{
    return GraphicsApplication::create(argc, argv);
}
