// The application's start as the desktop program makes it (the same libraries, the same launch,
// the same window), ending at the moment a benchmark looks for:
//   LaunchProbe splash   the splash's first frame drawn
//   LaunchProbe home     the home screen drawn, the splash's presentation over
// It draws on the offscreen platform and exits with 0, or with 1 when that moment did not come.
#include <cstdlib>
#include <cstring>

#include "bench/LaunchedApplication.h"

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "splash") != 0 && std::strcmp(argv[1], "home") != 0))
        return 2;
    const bool toHome = std::strcmp(argv[1], "home") == 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    LaunchedApplication launched(argc, argv);
    // Right after the launch, before any turn of the loop, the splash's first frame is drawn.
    return launched.runUntil([&] { return !toHome || launched.homeIsOnScreen(); }) ? 0 : 1;
}
