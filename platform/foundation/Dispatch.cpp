/*
 * Hands work to the main run loop, to the global thread pool, or to a timer whose action calls the
 * task once the delay has passed.
 */
#include "platform/foundation/Dispatch.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadPool.h"
#include "platform/foundation/Timer.h"

void Dispatch::toMain(Task task)
{
    RunLoop::main().post(std::move(task));
}

void Dispatch::toGlobal(Task task)
{
    ThreadPool::global().submit(std::move(task));
}

void Dispatch::afterOnMain(double seconds, Task task)
{
    Timer::scheduled(seconds, false, [task = std::move(task)](Timer&) { task(); });
}
