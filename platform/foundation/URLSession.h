#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/URLRequest.h"

// A request that is loading in the background; cancel() ends it with URLError::kCancelled.
class URLTask {
public:
    virtual ~URLTask() = default;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isCancelled() const = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
};

// URL loading on libcurl. HTTP and file URLs; redirects are followed; the time-out is the request's.
class URLSession {
public:
    using Completion = std::function<void(const URLResult&)>;

    static URLSession& shared();

    // Loads the request on the calling thread and returns its outcome (the platform's synchronous
    // sending). Any thread.
    URLResult sendSynchronous(const URLRequest& request);

    // Loads the request on the session's own threads; the completion runs once, on the main queue,
    // also for a cancelled request. Any thread.
    std::shared_ptr<URLTask> sendAsynchronous(const URLRequest& request, Completion completion);
};
