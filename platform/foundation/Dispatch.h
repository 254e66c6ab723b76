#pragma once

#include <functional>

// Queues of work: the main queue (the main run loop) and the global pool of default priority.
// Once-only creation uses function-local statics or std::call_once.
class Dispatch {
public:
    using Task = std::function<void()>;
    static void toMain(Task task);
    static void toGlobal(Task task);
    // Runs `task` on the main queue after `seconds` (by the run loop's clock).
    static void afterOnMain(double seconds, Task task);
};
