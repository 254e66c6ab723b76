#include "platform/foundation/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

void Log::write(std::string_view line)
{
    static std::mutex mutex;
    // Asked for once rather than with a system call on every line: the program never forks.
    static const int processId = static_cast<int>(getpid());
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s.%03d tingxi[%d] %.*s\n", stamp, static_cast<int>(millis), processId,
        static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}
