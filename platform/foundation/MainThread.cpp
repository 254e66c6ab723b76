#include "platform/foundation/MainThread.h"

#if TINGXI_MAIN_THREAD_CHECKS

#include <cstdlib>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

void assertMainThread(const char* where)
{
    if (isMainThread())
        return;
    // Going on would race with the main thread over the same objects: stop where it happened.
    Log::write(std::string("main-thread rule broken: ") + where + " called off the main thread");
    std::abort();
}

#endif
