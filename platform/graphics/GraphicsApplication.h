#pragma once

#include <memory>

// The Qt application object that pictures, fonts and text need. A program makes it once, on its
// main thread, at the start of main() (the desktop shell makes the widgets' one instead); drawing
// never makes it on its own, since Qt's application object belongs to the thread that made it and
// drawing also happens on workers. Drawing without one stops the program with a log line.
class GraphicsApplication {
public:
    GraphicsApplication() = delete;

    // A plain application object, or nothing when the program already has one. Keep it for the
    // whole run; call on the main thread.
    [[nodiscard]] static std::shared_ptr<void> create(int& argc, char** argv);
    [[nodiscard]] static bool exists();
};
