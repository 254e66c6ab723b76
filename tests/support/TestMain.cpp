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

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer sees only what is built with it. Qt, OpenCV and GStreamer are not: Qt hands the
// pieces of a large picture conversion to its own thread pool and waits for them on its semaphore,
// OpenCV's cascade detector runs on TBB's workers and joins them with TBB's own atomics, and the
// camera check (Qt Multimedia's device list) starts GStreamer, whose threads hand buffers over with
// GLib's primitives. None of these hand-overs is visible, so the memory the libraries allocate,
// copy and free there looks raced. Only the calls those libraries make themselves are left out
// (called_from_lib): an access by our own code is checked whatever library is on the stack. The
// same start-up of GStreamer registers its types with GLib, whose type registry takes its own
// locks in an order ThreadSanitizer calls inverted and frees a lock it still counts as held; those
// reports name GLib's lock calls, never ours.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libopencv_objdetect.so\n"
           "called_from_lib:libgstreamer-1.0.so\n"
           "mutex:g_rw_lock_reader_lock\n"
           "deadlock:g_type_class_ref\n";
}
#endif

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
