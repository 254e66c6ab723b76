#pragma once

#include <string_view>

// The system log: one line to standard error, stamped with the local time and the process id.
// Safe from any thread; lines from different threads never interleave.
class Log {
public:
    static void write(std::string_view line);
};
