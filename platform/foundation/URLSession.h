#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/URLRequest.h"

// A request that is loading in the background; cancel() ends it with URLError::kCancelled.
class URLTask {
public:
    virtual ~URLTask() = default;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isCancelled() const = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
};

// URL loading on libcurl. http and https only: any other scheme fails with URLError::kUnsupportedURL
// before anything is read (the application's own files go through the file APIs, never through an
// address a server handed out). Redirects are followed as the request says; one with a body never
// leaves its origin (URLError::kRedirectRefused). The time-out is the request's (for the whole
// transfer, and for connecting). Loopback never goes through a proxy from the environment.
class URLSession {
public:
    // Takes the outcome by value: the receiver may keep the body without a copy.
    using Completion = std::function<void(URLResult)>;

    // The process-wide session. It is never destroyed, so transfers may still end during exit.
    static URLSession& shared();

    URLSession();
    // Ends the transfers still running (on the main loop); their completions get URLError::kCancelled.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // Loads the request on the calling thread and returns its outcome (the platform's synchronous
    // sending). Any thread; each thread keeps its own handle, so connections are reused.
    URLResult sendSynchronous(const URLRequest& request);

    // Where an asynchronous request's completion runs: on the main queue, or on the global pool for
    // callers that work on the answer before they hand it to the main thread themselves.
    enum class CompletionQueue { Main, Background };

    // Loads the request on the main run loop, where any number of transfers run side by side (a
    // request made on another thread is handed to the loop); the completion runs once, on `queue`,
    // also for a cancelled request (kCancelled: a cancel() made before the completion ran always
    // wins). Any thread; the transfers move only while the main loop turns, except that a request
    // made on the main thread starts at once (on a kept connection it is sent before this returns).
    std::shared_ptr<URLTask> sendAsynchronous(const URLRequest& request, Completion completion,
        CompletionQueue queue = CompletionQueue::Main);

    class Engine; // the transfers on the main loop (implementation detail)

private:
    std::shared_ptr<Engine> engine();

    std::mutex m_mutex;
    std::shared_ptr<Engine> m_engine;
};
