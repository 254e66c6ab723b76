#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A program the test starts, with its standard output on a pipe: the stand-in programs print the
// port they listen on as their first line. The program is killed and reaped at the end if it is
// still running.
class ChildProgram {
public:
    // `arguments` starts with the program's path.
    explicit ChildProgram(std::vector<std::string> arguments);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    [[nodiscard]] bool started() const { return m_pid > 0; }
    // The next line of its standard output, without the line break; empty at the end of it.
    std::string readLine();
    // The port of a "listening on 127.0.0.1:<port>" first line, or -1 when the line says otherwise.
    int readListeningPort();
    // Sends SIGTERM, then waits.
    int terminate();
    // Sends `number` to the program.
    void signal(int number);
    // Waits for the program to end: its exit status, or -1 when a signal ended it.
    int wait();
    // The same, for at most `seconds`: nothing when the program is still running then.
    std::optional<int> waitFor(double seconds);

private:
    pid_t m_pid = -1;
    int m_output = -1;
};
