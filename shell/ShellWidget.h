#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/graphics/Geometry.h"
#include "shell/FrameImage.h"

class ScrollView;
class Window;

// The desktop window that shows the application's key window at 768 x 1024 points. It draws the
// view tree with the renderer whenever something changed (at most about 60 times a second), turns
// the left mouse button into one finger and the wheel into scrolling, and turns the main run loop
// from Qt's event loop.
class ShellWidget : public QWidget {
public:
    static constexpr int kWidth = 768;
    static constexpr int kHeight = 1024;
    static constexpr int kFrameMilliseconds = 16;
    // Points scrolled by one notch of a mouse wheel.
    static constexpr double kPointsPerWheelNotch = 60;

    ShellWidget();
    ~ShellWidget() override;

    // Runs what the run loop has due, then redraws if anything drawn changed and arms the timer
    // for the next due run-loop timer. Safe to call at any time on the main thread.
    void pump();

    // Draws the key window into the frame that the next paint shows, and places the live pages.
    void renderFrame();

    // Runs `handler` once, from Qt's loop, after the first drawn frame is on screen: where work
    // the first frame does not need may begin.
    void setFirstFrameHandler(std::function<void()> handler) { m_firstFrameHandler = std::move(handler); }

    // The scroll view under `point` (window coordinates) that a wheel there scrolls, or null.
    [[nodiscard]] static std::shared_ptr<ScrollView> scrollTargetAt(Window& window, Point point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scheduleFrame();
    void armLoopTimer();

    QTimer m_loopTimer;
    QTimer m_frameTimer;
    FrameImage m_frame;
    std::uint64_t m_drawnGeneration = 0;
    bool m_fingerDown = false;
    std::function<void()> m_firstFrameHandler;
    // Shared with the run loop's wake handler, which may run on any thread after this widget.
    std::shared_ptr<std::atomic<bool>> m_wakePending = std::make_shared<std::atomic<bool>>(false);
};
