/*
 * One mutex guards the state so that start, cancel and finish may race from different threads.
 * Each checks the current state first, so main() runs at most once and the queue hears of the
 * finish at most once.
 */
#include "platform/packages/Operation.h"

#include "platform/packages/OperationQueue.h"

bool Operation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Finished;
}

void Operation::cancel()
{
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        // Cancelling twice, or after the operation finished, does nothing.
        if (m_cancelled || m_state == State::Finished)
            return;
        m_cancelled = true;
        queue = m_queue.lock();
    }
    // Called after the lock is released, so queue code that calls back into this operation cannot
    // deadlock on m_mutex.
    if (queue)
        queue->startWaiting();
}

void Operation::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Ready)
            return;
        m_state = State::Executing;
    }
    main();
}

void Operation::finish()
{
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Finished)
            return;
        m_state = State::Finished;
        queue = m_queue.lock();
    }
    if (queue)
        queue->operationFinished(*this);
}
