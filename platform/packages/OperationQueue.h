#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/packages/Operation.h"

// Runs operations in the order they were added, at most maxConcurrentOperationCount at a time; the
// rest wait. A suspended queue starts nothing new (cancelled operations excepted, which only report
// their cancellation). Safe from any thread. Destroying the queue drops the operations that have not
// started; running ones go on to their end.
class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
public:
    static constexpr int kNoLimit = -1;

    static std::shared_ptr<OperationQueue> create();

    // Adds the operation and starts it when a slot is free. An operation that is already in a
    // queue, or has already run, is ignored.
    void addOperation(const std::shared_ptr<Operation>& operation);

    [[nodiscard]] int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    [[nodiscard]] bool isSuspended() const;
    void setSuspended(bool suspended);

    // Cancels every operation of the queue, waiting and running.
    void cancelAllOperations();

    // The operations that have not finished yet (running and waiting), in the order they were added.
    [[nodiscard]] std::vector<std::shared_ptr<Operation>> operations() const;
    [[nodiscard]] int operationCount() const;

private:
    friend class Operation;
    OperationQueue() = default;

    void startWaiting();
    void operationFinished(Operation& operation);

    struct Entry {
        std::shared_ptr<Operation> operation;
        bool started = false;
    };

    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
    int m_maxConcurrent = kNoLimit;
    bool m_suspended = false;
};
