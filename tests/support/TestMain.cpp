#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/RunLoop.h"
#include "tests/support/IsolatedUserFolders.h"
#include "tests/support/TestApplication.h"

// Every test program runs headless with pinned locale and fonts, on data and cache folders of its
// own (removed at the end), with its main thread as the main run loop's thread.
int main(int argc, char** argv)
{
    std::optional<IsolatedUserFolders> userFolders(std::in_place);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !std::filesystem::is_directory(runtime)) {
        const auto dir = std::filesystem::temp_directory_path() / ("tingxi-runtime-" + std::to_string(getuid()));
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    RunLoop::main().adoptCurrentThread();
    testing::InitGoogleTest(&argc, argv);
    // Owned here for the whole run; the exit below never takes it down (see there).
    const std::shared_ptr<void> application = makeTestApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    userFolders.reset();
    // The verdict is in. Leave without running static destructors: the browser engine's threads
    // may still be winding down then, and a crash there would turn a passed run into a failure.
    std::fflush(nullptr);
    std::_Exit(result);
}
