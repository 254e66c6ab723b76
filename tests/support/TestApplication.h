#pragma once

#include <memory>

// The Qt application object a test program keeps for its whole run, made by the test main on the
// main thread once the environment is set and before any test runs (drawing never makes one). This
// library's own definition makes none, for programs that never draw; the others get a definition
// from a file of their own (tests/support/graphics for the plain one, tests/support/web for the
// browser-engine and desktop-window programs), which the linker takes instead of this library's.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv);
