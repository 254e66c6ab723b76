#pragma once

#include <functional>
#include <string_view>

// Where work handed to a loop meets the loop itself: an exception the work lets out is logged and
// goes no further, so the loop carries on with its next piece of work. The main run loop and the
// thread pool run every task through it; no task or handler needs a guard of its own.
class ExceptionBarrier {
public:
    // Runs `work`; an exception it throws is logged as "`what` failed: <its message>".
    static void run(std::string_view what, const std::function<void()>& work) noexcept;
};
