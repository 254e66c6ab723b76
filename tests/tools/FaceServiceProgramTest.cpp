#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "tests/support/ScopedEnvironment.h"

extern char** environ;

namespace {

// The program is built beside this test program's folder: tests/tools -> tools/face_service.
std::filesystem::path programPath()
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path().parent_path() / "tools/face_service/tingxi-face-service";
}

// Runs the program with `arguments`; its standard output comes back through `output`.
pid_t spawn(std::vector<std::string> arguments, int& output)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output = out[0];
    return pid;
}

std::string readLine(int descriptor)
{
    std::string line;
    char c = 0;
    while (read(descriptor, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

TEST(FaceServiceProgramTest, PrintsItsPortAnswersWithTheConfiguredValuesAndStopsOnTerm)
{
    const auto program = programPath();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the tingxi-face-service target first: " << program;

    // The secret comes from the environment, which a command line's flag would override.
    const ScopedEnvironment secret("TINGXI_FACE_SECRET", std::string("s1"));
    int output = -1;
    const pid_t pid = spawn({ program.string(), "--port", "0", "--mode", "analysing", "--api-key", "k1",
                                "--age", "47", "--gender", "Female" },
        output);
    ASSERT_GT(pid, 0);
    const std::string line = readLine(output);
    close(output);
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const int port = std::stoi(line.substr(prefix.size()));
    EXPECT_GT(port, 0);

    FaceAnalysisClient& client = FaceAnalysisClient::shared();
    client.resetForTesting();
    client.initialize("k1", "s1", FaceAnalysisClient::Region::China);
    client.setEndpoint("http://127.0.0.1:" + std::to_string(port));
    PixelBuffer pixels(60, 60);
    pixels.fill(Rect::make(0, 0, 60, 60), { 90, 90, 90, 255 });
    const FaceAnalysisReply reply = client.uploadDetection(Picture::fromPixels(pixels), { Rect::make(10, 10, 40, 40) }, 37, "");
    client.resetForTesting();
    ASSERT_TRUE(reply.success) << reply.errorMessage;
    EXPECT_EQ(reply.content["face"][0]["attribute"]["age"]["value"], 47);
    EXPECT_EQ(reply.content["face"][0]["attribute"]["gender"]["value"], "Female");

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FaceServiceProgramTest, RefusesArgumentsItDoesNotKnow)
{
    const auto program = programPath();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the tingxi-face-service target first: " << program;
    const std::vector<std::vector<std::string>> cases = {
        { "--port", "70000" }, { "--gender", "Other" }, { "--age", "-3" }, { "--mode", "scripted" }, { "--port" }, { "--colour", "red" },
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> all { program.string() };
        all.insert(all.end(), arguments.begin(), arguments.end());
        int output = -1;
        const pid_t pid = spawn(all, output);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(readLine(output), "") << arguments[0];
        close(output);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments[0];
    }
}
