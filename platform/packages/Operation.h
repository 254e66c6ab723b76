#pragma once

#include <memory>
#include <mutex>

#include "platform/foundation/SharedFromThis.h"

class OperationQueue;

// A unit of work that an OperationQueue starts. Operations here are asynchronous: main() begins the
// work and the subclass calls finish() when it is done (from any thread). An operation runs at most
// once; a cancelled one still starts, so that it can report its cancellation, and then finishes.
class Operation : public SharedFromThis<Operation> {
public:
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool isExecuting() const;
    [[nodiscard]] bool isFinished() const;

    // Marks the operation cancelled. A waiting operation is started by its queue at once (it has
    // nothing to wait for); subclasses stop running work in their override.
    virtual void cancel();

    // Runs main() unless the operation already started. Queues call this; so may code without one.
    void start();

protected:
    Operation() = default;
    virtual void main() = 0;
    // Marks the operation finished and lets its queue start the next one.
    void finish();

private:
    friend class OperationQueue;
    enum class State { Ready, Executing, Finished };

    mutable std::mutex m_mutex;
    State m_state = State::Ready;
    bool m_cancelled = false;
    std::weak_ptr<OperationQueue> m_queue;
};
