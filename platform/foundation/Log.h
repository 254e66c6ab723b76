#pragma once

#include <string_view>

// The system log: one line to standard error, stamped with the local time and the process id.
// Safe from any thread; lines from different threads never interleave. One entry is one line:
// control characters in it are written as escapes ("\n", "\r", "\t", "\x1b", "\u0085"), and
// nothing after a NUL byte goes out.
class Log {
public:
    static void write(std::string_view line);
};
