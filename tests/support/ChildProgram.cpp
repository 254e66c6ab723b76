/*
 * Runs a program as a child process with its standard output on a pipe, reads lines from that
 * pipe, and signals, ends or waits for the child. m_pid ties the methods together. Once a wait has
 * reaped the child, m_pid is set to -1, so later waits return -1 and signals are skipped. The
 * destructor kills and reaps any child still running and closes the pipe's read end.
 */
#include "tests/support/ChildProgram.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProgram::ChildProgram(std::vector<std::string> arguments)
{
    int out[2];
    // If there are no arguments or the pipe cannot be made, no child is started and the read end
    // is not set.
    if (arguments.empty() || pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child closes its copy of
    // the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // argv[0] is taken as a path, because posix_spawn does not search PATH.
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so reads see end of file once the child and its descendants
    // close theirs.
    close(out[1]);
    m_output = out[0];
}

ChildProgram::~ChildProgram()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        wait();
    }
    if (m_output >= 0)
        close(m_output);
}

std::string ChildProgram::readLine()
{
    std::string line;
    char c = 0;
    // Reads one byte at a time so nothing past the newline is consumed. At end of file or on an
    // error it returns whatever part of a line it has, which may be empty.
    while (m_output >= 0 && read(m_output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

int ChildProgram::readListeningPort()
{
    const std::string prefix = "listening on 127.0.0.1:";
    const std::string line = readLine();
    if (line.rfind(prefix, 0) != 0)
        return -1;
    try {
        return std::stoi(line.substr(prefix.size()));
    } catch (const std::exception&) {
        return -1;
    }
}

int ChildProgram::terminate()
{
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
    return wait();
}

void ChildProgram::signal(int number)
{
    if (m_pid > 0)
        kill(m_pid, number);
}

int ChildProgram::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, 0);
    // Cleared even on failure, so the child is never waited on twice.
    m_pid = -1;
    // A child ended by a signal has no exit status and gives -1.
    if (ended <= 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::optional<int> ChildProgram::waitFor(double seconds)
{
    // -1 here is a value, not nullopt, which keeps "no child" apart from "timed out".
    if (m_pid <= 0)
        return -1;
    // The program's end is told by a descriptor that turns readable, so the wait is a sleep.
    const int ending = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    // Where pidfd_open fails, this falls back to a blocking wait with no timeout.
    if (ending < 0)
        return wait();
    pollfd watched { ending, POLLIN, 0 };
    const int ready = poll(&watched, 1, static_cast<int>(seconds * 1000));
    close(ending);
    // On timeout the child keeps running and m_pid is kept, so the caller can still signal or
    // wait.
    if (ready <= 0)
        return std::nullopt;
    return wait();
}
