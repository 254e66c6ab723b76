#include "shell/ShellWidget.h"

#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/WebViewHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {

// Tasks that post further tasks are run in the next pass, so one pump never spins for ever.
constexpr int kMaxPassesPerPump = 16;

Point pointOf(const QPointF& position)
{
    return Point{position.x(), position.y()};
}

// Input reaches the views as a task of the run loop, which the caller's pump() then runs: what a
// touch handler throws stops at the loop's guard instead of travelling through Qt's events.
void sendTouchThroughLoop(const std::shared_ptr<Window>& window, Point location, TouchPhase phase)
{
    RunLoop::main().post([window, location, phase] { window->sendTouch(location, phase); });
}

}

ShellWidget::ShellWidget()
{
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);

    m_loopTimer.setSingleShot(true);
    m_loopTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_loopTimer, &QTimer::timeout, this, [this] { pump(); });
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { renderFrame(); });

    // Tasks posted from any thread wake Qt's loop; one queued call stands for any number of them.
    QPointer<ShellWidget> self(this);
    auto pending = m_wakePending;
    RunLoop::main().setWakeHandler([self, pending] {
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, pending] {
                pending->store(false);
                if (self)
                    self->pump();
            },
            Qt::QueuedConnection);
    });
}

ShellWidget::~ShellWidget()
{
    RunLoop::main().setWakeHandler({});
    // The pages' widgets belong to their web views, not to this window.
    WebViewHost::release(this);
}

void ShellWidget::pump()
{
    for (int pass = 0; pass < kMaxPassesPerPump; ++pass) {
        if (!RunLoop::main().runPending())
            break;
        if (pass == kMaxPassesPerPump - 1)
            QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
    }
    if (View::displayGeneration() != m_drawnGeneration)
        scheduleFrame();
    armLoopTimer();
}

void ShellWidget::armLoopTimer()
{
    const double wait = RunLoop::main().secondsUntilNextWake();
    if (wait < 0) {
        m_loopTimer.stop();
        return;
    }
    m_loopTimer.start(static_cast<int>(std::ceil(wait * 1000)));
}

void ShellWidget::scheduleFrame()
{
    if (!m_frameTimer.isActive())
        m_frameTimer.start(kFrameMilliseconds);
}

void ShellWidget::renderFrame()
{
    auto window = Application::shared().keyWindow();
    if (!window) {
        m_frame.clear();
        update();
        return;
    }
    m_drawnGeneration = View::displayGeneration();
    const double scale = devicePixelRatioF();
    // The window keeps its picture and draws again only what changed; only that is copied and
    // painted again.
    const QRegion repaint = m_frame.update(window, window->renderFrame(scale), scale);
    // Live pages go over their web views' frames, where they take clicks and the wheel. Placing and
    // grabbing widgets must happen outside a paint event, so this runs from the frame timer.
    WebViewHost::place(this, *window);
    if (!repaint.isEmpty())
        update(repaint);
    // Laying the tree out while drawing may have changed it again.
    if (View::displayGeneration() != m_drawnGeneration)
        scheduleFrame();
}

void ShellWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        // The window's own white until its first frame is drawn: never a dark flash at start.
        painter.fillRect(rect(), Qt::white);
        scheduleFrame();
        return;
    }
    // Only the part asked for: a frame that changed a little repaints a little.
    m_frame.paint(painter, event->rect());
    if (m_firstFrameHandler)
        QMetaObject::invokeMethod(this, [handler = std::exchange(m_firstFrameHandler, {})] { handler(); }, Qt::QueuedConnection);
}

void ShellWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (auto window = Application::shared().keyWindow()) {
        m_fingerDown = true;
        sendTouchThroughLoop(window, pointOf(event->position()), TouchPhase::Began);
    }
    pump();
}

void ShellWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_fingerDown || !(event->buttons() & Qt::LeftButton))
        return;
    if (auto window = Application::shared().keyWindow())
        sendTouchThroughLoop(window, pointOf(event->position()), TouchPhase::Moved);
    pump();
}

void ShellWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_fingerDown)
        return;
    m_fingerDown = false;
    if (auto window = Application::shared().keyWindow())
        sendTouchThroughLoop(window, pointOf(event->position()), TouchPhase::Ended);
    pump();
}

std::shared_ptr<ScrollView> ShellWidget::scrollTargetAt(Window& window, Point point)
{
    window.layoutIfNeeded();
    for (auto view = window.hitTest(point); view; view = view->superview()) {
        if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view))
            return scrollView;
    }
    return nullptr;
}

void ShellWidget::wheelEvent(QWheelEvent* event)
{
    auto window = Application::shared().keyWindow();
    if (!window)
        return;
    if (auto target = scrollTargetAt(*window, pointOf(event->position()))) {
        // Turning the wheel away from the user shows what lies above: the offset goes down.
        const QPoint notches = event->angleDelta();
        const double dx = -notches.x() / 120.0 * kPointsPerWheelNotch;
        const double dy = -notches.y() / 120.0 * kPointsPerWheelNotch;
        // A task of the run loop, like a touch.
        RunLoop::main().post([target, dx, dy] { target->scrollByWheel(dx, dy); });
    }
    event->accept();
    pump();
}
