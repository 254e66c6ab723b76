#pragma once

#include <memory>
#include <optional>
#include <string>

class ApplicationDelegate;
class ShellWidget;

// The desktop program around the application: the Qt application, the window that shows the key
// window, and the command line.
//
//   tingxi                     runs the application in a window of 768 x 1024
//   tingxi --screenshot PATH   launches, lets the start-up settle, writes the key window as a PNG
//                              at the screen's scale (1536 x 2048 pixels) and exits, without any
//                              display
class DesktopShell {
public:
    struct Options {
        std::optional<std::string> screenshotPath;
    };

    // Unknown arguments are left to Qt.
    [[nodiscard]] static Options parseArguments(int argc, char** argv);

    // Titles the desktop window and has the browser engine's libraries loaded in the background
    // once its first frame shows.
    static void setUpWindow(ShellWidget& widget);

    // Launches the application with `delegate` and runs it; returns the exit code.
    static int run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate);

    // Turns the run loop until nothing more is queued or due (a few seconds at most), then draws the
    // key window at the screen's scale into a PNG file. False when there is no key window or the file cannot be written.
    static bool writeScreenshot(const std::string& path);
};
