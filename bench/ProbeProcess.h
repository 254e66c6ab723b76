/*
 * Starts a probe program and collects what it writes to standard output. The child gets a copy of
 * this process's environment with any XDG_DATA_HOME entry dropped and replaced by the given
 * folder. Its standard output goes into a pipe that the parent reads to end of file before waiting
 * for the child. The result is ok only when the spawn worked and the child exited normally with
 * status 0.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// What a probe process printed, and whether it ended well (exit status 0).
struct ProbeResult {
    bool ok = false;
    std::string output;
};

// Runs `program` (with `argument` unless empty) in this environment, its data folder
// (XDG_DATA_HOME) being `data`, and waits for it.
inline ProbeResult runProbeProcess(const std::string& program, std::string argument, const std::filesystem::path& data)
{
    // An empty argument leaves a null in its slot, so the list ends after the program name.
    char* argv[] = { const_cast<char*>(program.c_str()), argument.empty() ? nullptr : argument.data(), nullptr };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
            variables.emplace_back(*entry);
    variables.push_back("XDG_DATA_HOME=" + data.string());
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that read returns end of file once the child
    // is done; with it open, the loop would never end.
    close(out[1]);
    ProbeResult result;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    result.ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}
