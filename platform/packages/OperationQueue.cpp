/*
 * Keeps operations in the order they were added and starts them as the concurrency limit and the
 * suspended flag allow. Every change that may free a slot calls startWaiting: adding, raising the
 * limit, resuming, or a finish reported by Operation through operationFinished. startWaiting marks
 * entries started while holding m_mutex, then calls start() only after releasing it.
 */
#include "platform/packages/OperationQueue.h"

#include <algorithm>

std::shared_ptr<OperationQueue> OperationQueue::create()
{
    // The constructor is private, so std::make_shared cannot reach it, and the queue has to live
    // in a shared_ptr or weak_from_this would give nothing to store in the operation.
    return std::shared_ptr<OperationQueue>(new OperationQueue());
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation)
        return;
    {
        std::lock_guard operationLock(operation->m_mutex);
        // Only a Ready operation that no live queue has claimed is taken. The operation's lock is
        // released before the queue's lock is taken, so the two are never held together.
        if (operation->m_state != Operation::State::Ready || !operation->m_queue.expired())
            return;
        operation->m_queue = weak_from_this();
    }
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({ operation, false });
    }
    startWaiting();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // Any negative count means no limit; zero lets only cancelled operations start.
        m_maxConcurrent = count < 0 ? kNoLimit : count;
    }
    startWaiting();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = suspended;
    }
    if (!suspended)
        startWaiting();
}

void OperationQueue::cancelAllOperations()
{
    for (const auto& operation : operations())
        operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Operation>> list;
    list.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        list.push_back(entry.operation);
    return list;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

void OperationQueue::startWaiting()
{
    // Pick under the lock, start outside it: an operation may finish (and call back here) from
    // inside its start.
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(m_mutex);
        int running = static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
            [](const Entry& entry) { return entry.started; }));
        for (auto& entry : m_entries) {
            if (entry.started)
                continue;
            // Example: with limit 2, one entry started and three waiting, running starts at 1; the
            // first waiting entry starts and makes it 2, and the rest wait. A cancelled entry
            // starts even when the queue is suspended or full, and it still adds to running for
            // the rest of this pass.
            const bool slotFree = !m_suspended && (m_maxConcurrent == kNoLimit || running < m_maxConcurrent);
            if (entry.operation->isCancelled() || slotFree) {
                entry.started = true;
                ++running;
                toStart.push_back(entry.operation);
            }
        }
    }
    for (const auto& operation : toStart)
        operation->start();
}

void OperationQueue::operationFinished(Operation& operation)
{
    std::shared_ptr<Operation> keep; // released after the lock
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
            [&](const Entry& entry) { return entry.operation.get() == &operation; });
        if (it == m_entries.end())
            return;
        keep = it->operation;
        // Removing the entry frees its slot for the startWaiting below.
        m_entries.erase(it);
    }
    startWaiting();
}
