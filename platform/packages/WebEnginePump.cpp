#include "platform/packages/WebEnginePump.h"

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "platform/foundation/RunLoop.h"

namespace {

// How long one pass of the engine's events may wait for more while nothing else drives them.
constexpr int kPumpMilliseconds = 5;

} // namespace

void WebEnginePump::schedule(HasWork hasWork)
{
    // The queued pass holds the token; a pass that ran, or that a reset of the loop dropped,
    // lets the next one be queued.
    static std::weak_ptr<int> queued;
    if (!queued.expired() || !QCoreApplication::instance())
        return;
    auto token = std::make_shared<int>(0);
    queued = token;
    RunLoop::main().post([token, hasWork]() mutable {
        token.reset();
        if (QThread::currentThread()->loopLevel() > 0 || !hasWork())
            return;
        QEventLoop loop;
        QTimer::singleShot(kPumpMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        if (hasWork())
            schedule(hasWork);
    });
}
