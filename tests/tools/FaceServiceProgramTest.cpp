/*
 * Runs the built face service program as a child process and checks it from outside. With port 0
 * it prints the port it listens on, answers a detection upload from the shared FaceAnalysisClient
 * with the age and gender given on its command line, and exits with status 0 when terminated.
 * Given an argument it refuses, it prints no port line and exits with status 2. Both tests skip
 * when the program has not been built.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

// The program is built beside this test program's folder: tests/tools -> tools/face_service.
std::filesystem::path programPath()
{
    // Resolving /proc/self/exe gives this test binary's real path; three parent_path steps drop
    // the file name, tools and tests, reaching the build root that the program's path is joined
    // to.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path().parent_path() / "tools/face_service/tingxi-face-service";
}

} // namespace

TEST(FaceServiceProgramTest, PrintsItsPortAnswersWithTheConfiguredValuesAndStopsOnTerm)
{
    const auto program = programPath();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the tingxi-face-service target first: " << program;

    // The secret comes from the environment, which a command line's flag would override.
    const ScopedEnvironment secret("TINGXI_FACE_SECRET", std::string("s1"));
    // Port 0 lets the system pick a free port, which readListeningPort then reads from the
    // program's output; age 47 and gender Female are the values the reply is checked for below.
    ChildProgram service({ program.string(), "--port", "0", "--mode", "analysing", "--api-key", "k1",
        "--age", "47", "--gender", "Female" });
    ASSERT_TRUE(service.started());
    const int port = service.readListeningPort();
    ASSERT_GT(port, 0);

    FaceAnalysisClient& client = FaceAnalysisClient::shared();
    // The client is process-wide, so it is reset before use and again right after the upload,
    // before any assertion can end the test, so this key and endpoint do not reach other tests.
    client.resetForTesting();
    client.initialize("k1", "s1", FaceAnalysisClient::Region::China);
    client.setEndpoint("http://127.0.0.1:" + std::to_string(port));
    PixelBuffer pixels(60, 60);
    pixels.fill(Rect::make(0, 0, 60, 60), { 90, 90, 90, 255 });
    // One rectangle inside the 60 x 60 grey picture yields one face, so face[0] below is that
    // rectangle's entry.
    const FaceAnalysisReply reply = client.uploadDetection(Picture::fromPixels(pixels), { Rect::make(10, 10, 40, 40) }, 37, "");
    client.resetForTesting();
    ASSERT_TRUE(reply.success) << reply.errorMessage;
    EXPECT_EQ(reply.content["face"][0]["attribute"]["age"]["value"], 47);
    EXPECT_EQ(reply.content["face"][0]["attribute"]["gender"]["value"], "Female");

    // terminate must yield exit status 0, so the program has to shut down normally when asked to
    // stop rather than die from the signal.
    EXPECT_EQ(service.terminate(), 0);
}

TEST(FaceServiceProgramTest, RefusesArgumentsItDoesNotKnow)
{
    const auto program = programPath();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the tingxi-face-service target first: " << program;
    // Each case breaks one rule: a port above 65535, a gender or mode the program does not accept,
    // a negative age, a flag with no value, or a flag it does not know.
    const std::vector<std::vector<std::string>> cases = {
        { "--port", "70000" }, { "--gender", "Other" }, { "--age", "-3" }, { "--mode", "scripted" }, { "--port" }, { "--colour", "red" },
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> all { program.string() };
        all.insert(all.end(), arguments.begin(), arguments.end());
        ChildProgram refused(all);
        ASSERT_TRUE(refused.started());
        // An empty line means the program exited without printing a listening line; status 2 is
        // the refusal exit code, and arguments[0] names the failing case in the message.
        EXPECT_EQ(refused.readLine(), "") << arguments[0];
        EXPECT_EQ(refused.wait(), 2) << arguments[0];
    }
}
