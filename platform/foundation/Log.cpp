#include "platform/foundation/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Appends `line` with its control characters escaped, so that one entry stays one line whatever a
// file name or a server's text holds: a line break, a carriage return or a terminal's escape
// sequence shows as its escape. Runs of ordinary bytes are copied whole.
void appendEscaped(std::string& text, std::string_view line)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t run = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // C1 controls in their UTF-8 form (U+0080 to U+009F, NEL among them) break lines for some readers.
        const bool c1 = byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) <= 0x9F
            && static_cast<unsigned char>(line[i + 1]) >= 0x80;
        if (byte >= 0x20 && byte != 0x7F && !c1)
            continue;
        text.append(line.substr(run, i - run));
        if (c1) {
            const auto code = static_cast<unsigned char>(line[++i]);
            text.append("\\u00").push_back(kHex[code >> 4]);
            text.push_back(kHex[code & 0x0F]);
        } else if (byte == '\n') {
            text.append("\\n");
        } else if (byte == '\r') {
            text.append("\\r");
        } else if (byte == '\t') {
            text.append("\\t");
        } else {
            text.append("\\x").push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 0x0F]);
        }
        run = i + 1;
    }
    text.append(line.substr(run));
}

} // namespace

void Log::write(std::string_view line)
{
    static std::mutex mutex;
    // Asked for once rather than with a system call on every line: the program never forks.
    static const int processId = static_cast<int>(getpid());
    // The last second stamped and its text: the local time is worked out once a second, not per line.
    static std::time_t stampedSecond = -1;
    static char stamp[32];
    // The line as it goes out, built here and written with one call; it keeps its capacity, and it
    // is never destroyed, so that threads may still log while the program exits.
    static std::string& text = *new std::string;

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The log is text: nothing after a NUL byte goes out.
    line = line.substr(0, line.find('\0'));

    std::lock_guard lock(mutex);
    if (seconds != stampedSecond) {
        std::tm local {};
        localtime_r(&seconds, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stampedSecond = seconds;
    }
    char prefix[96];
    const int prefixLength = std::snprintf(prefix, sizeof prefix, "%s.%03d tingxi[%d] ", stamp, static_cast<int>(millis), processId);
    text.assign(prefix, static_cast<std::size_t>(prefixLength));
    appendEscaped(text, line);
    text.push_back('\n');
    // Standard error is unbuffered, so nothing of stdio's waits to go out before this.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t count = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
}
