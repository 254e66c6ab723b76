/*
 * Bridges the main run loop's descriptor sources into Qt. Each watched descriptor gets a read
 * notifier that has the run loop perform its sources.
 */
#include "shell/RunLoopSourceNotifiers.h"

#include <QSocketNotifier>

#include "platform/foundation/RunLoop.h"

RunLoopSourceNotifiers::RunLoopSourceNotifiers()
{
    RunLoop::main().setSourceWatchHandler([this](int descriptor, bool watch) { this->watch(descriptor, watch); });
}

RunLoopSourceNotifiers::~RunLoopSourceNotifiers()
{
    // Clears the handler so that the run loop never calls into a destroyed object through the
    // captured `this`.
    RunLoop::main().setSourceWatchHandler({});
}

void RunLoopSourceNotifiers::watch(int descriptor, bool watch)
{
    if (!watch) {
        m_notifiers.erase(descriptor);
        return;
    }
    // A repeated watch replaces the earlier notifier for that descriptor. Erasing destroys the
    // notifier through its unique_ptr.
    auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    // Activity on any descriptor runs all of the run loop's sources, not only the one that fired.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] { RunLoop::main().performSources(); });
    m_notifiers[descriptor] = std::move(notifier);
}
