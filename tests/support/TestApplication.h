#pragma once

#include <memory>

// The Qt application object a test program keeps for its whole run, made by the test main once the
// environment is set and before any test runs. This library's own definition makes none (pictures
// and text make a plain one on first need); a program whose tests need a particular one (the
// browser-engine and desktop-window programs) defines this function in a file of its own, and the
// linker then takes that definition instead of this library's.
std::shared_ptr<void> makeTestApplication(int& argc, char** argv);
