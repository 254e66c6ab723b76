/*
 * Runs queued tasks on a fixed set of worker threads that share one deque under one mutex.
 * submit() appends a task and wakes one worker. The destructor sets m_stopping, wakes all workers
 * and joins them.
 */
#include "platform/foundation/ThreadPool.h"

#include <algorithm>

#include "platform/foundation/ExceptionBarrier.h"

ThreadPool::ThreadPool(unsigned threads)
{
    // At least one worker, even when 0 is asked for.
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

ThreadPool& ThreadPool::global()
{
    // Never destroyed: background work may still be running while static objects go away at exit.
    static ThreadPool* pool = new ThreadPool(std::max(4u, std::thread::hardware_concurrency()));
    return *pool;
}

void ThreadPool::submit(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_ready.notify_one();
}

void ThreadPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Reached only when stopping with nothing queued, so tasks still queued at destruction
            // run first.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs outside the lock, so submit() and the other workers go on meanwhile.
        ExceptionBarrier::run("background task", task);
    }
}
