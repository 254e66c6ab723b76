/*
 * Starts the desktop shell with a plain root delegate and returns its exit code.
 */
#include <memory>

#include "shell/DesktopShell.h"
#include "shell/PlainRootDelegate.h"

int main(int argc, char** argv)
{
    return DesktopShell::run(argc, argv, std::make_shared<PlainRootDelegate>());
}
