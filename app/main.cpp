#include <memory>

#include "app/AppDelegate.h"
#include "shell/DesktopShell.h"

// The process entry: hands the arguments to the application loop with AppDelegate as its delegate
// and returns the loop's exit status.
int main(int argc, char** argv)
{
    return DesktopShell::run(argc, argv, std::make_shared<AppDelegate>());
}
