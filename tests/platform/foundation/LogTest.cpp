/*
 * Tests for Log::write, reading what it prints to standard error through StderrCapture. Each entry
 * must be a single line that starts with a millisecond timestamp, the program name and the process
 * id. Text is cut at an embedded NUL. Lines from concurrent threads must come out whole. Control
 * characters must be printed as escapes, so one call never yields two lines. stampedLine builds
 * the regular expression for that prefix around text the caller has already escaped for regex use.
 */
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "tests/support/StderrCapture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    // getline drops the empty piece after a final newline, so output ending in one newline gives
    // exactly one line per entry.
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// "2024-05-01 09:30:00.042 tingxi[1234] " before the text.
std::regex stampedLine(const std::string& text)
{
    // The pattern holds this process's own pid, and expects a date, a time with three decimal
    // places, then the name and the bracketed pid.
    return std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} tingxi\[)" + std::to_string(getpid()) + R"(\] )" + text);
}

} // namespace

TEST(Log, EachLineIsStampedWithTheTimeAndProcessAndEndsAtANul)
{
    struct Case {
        std::string written;
        std::string shown;
    };
    // The shown column is a regex, hence the escaped dots and question mark. The explicit length
    // of 12 keeps the NUL and the text after it in the string, so only "before" surviving shows
    // Log's own cut.
    const Case cases[] = {
        { "currentUrl is http://127.0.0.1:8080/a?b=%20", R"(currentUrl is http://127\.0\.0\.1:8080/a\?b=%20)" },
        { "", "" },
        { std::string("before\0after", 12), "before" },
    };
    for (const Case& item : cases) {
        StderrCapture capture;
        Log::write(item.written);
        const auto lines = linesOf(capture.text());
        ASSERT_EQ(lines.size(), 1u) << item.shown;
        EXPECT_TRUE(std::regex_match(lines[0], stampedLine(item.shown))) << lines[0];
        // The newline is required even when the message is empty.
        EXPECT_EQ(capture.text().back(), '\n');
    }
}

TEST(Log, LinesFromManyThreadsNeverInterleave)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    StderrCapture capture;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread] {
            // Long lines, so that a line written in pieces would show.
            const std::string filler(300, static_cast<char>('a' + thread));
            for (int line = 0; line < kLines; ++line)
                Log::write("thread " + std::to_string(thread) + " line " + std::to_string(line) + " " + filler);
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto lines = linesOf(capture.text());
    // 4 × 200 = 800 lines; a line split by another thread's output would change this count or fail
    // the pattern.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The backreference \2{299} requires the 300-character filler to be one letter throughout.
    const std::regex whole = stampedLine(R"(thread (\d) line \d+ ([a-d])\2{299})");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

// A file name or a server's text must not forge a second entry or drive the terminal.
TEST(Log, ControlCharactersAreEscapedSoThatAnEntryIsOneLine)
{
    struct Case {
        std::string written;
        std::string shown;
    };
    const Case cases[] = {
        { "skipped /photos/a.jpg\n2024-05-01 09:30:00.042 tingxi[1] forged", "skipped /photos/a.jpg\\n2024-05-01 09:30:00.042 tingxi[1] forged" },
        { "carriage\rreturn", "carriage\\rreturn" },
        { "tab\there", "tab\\there" },
        { "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m" },
        { "bell\a delete\x7f", "bell\\x07 delete\\x7f" },
        { "next line \xc2\x85 here", "next line \\u0085 here" },
        // Printable text of any script, and bytes that are no UTF-8, go out as they are.
        { "太阳镜 caf\xe9 \xc2\xa0 \\n", "太阳镜 caf\xe9 \xc2\xa0 \\n" },
    };
    for (const Case& item : cases) {
        StderrCapture capture;
        Log::write(item.written);
        const std::string text = capture.text();
        const auto lines = linesOf(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        // Only the prefix is matched as a regex here; the escaped text is compared literally on
        // the next line, so its backslashes need no regex escaping.
        EXPECT_TRUE(std::regex_search(lines[0], stampedLine(""))) << lines[0];
        EXPECT_TRUE(lines[0].ends_with("] " + item.shown)) << lines[0];
        // The whole capture is searched, because linesOf does not split on CR, so the line count
        // alone would not catch one.
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}
