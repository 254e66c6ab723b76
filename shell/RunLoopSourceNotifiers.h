#pragma once

#include <map>
#include <memory>

class QSocketNotifier;

// Lets Qt's event loop wait on the main run loop's sources: one socket notifier for each source's
// descriptor, which runs the sources when it turns readable. What they finish is posted to the run
// loop, whose wake handler pumps it; their deadlines reach Qt through RunLoop::secondsUntilNextWake().
class RunLoopSourceNotifiers {
public:
    RunLoopSourceNotifiers();
    ~RunLoopSourceNotifiers();
    RunLoopSourceNotifiers(const RunLoopSourceNotifiers&) = delete;
    RunLoopSourceNotifiers& operator=(const RunLoopSourceNotifiers&) = delete;

private:
    void watch(int descriptor, bool watch);

    std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;
};
