#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The programs scripts/run starts, as stand-ins of their own that run until they are stopped; each
// writes its process id to a file named after it.
const char* const kPrograms[][2] = {
    { "build/run/tools/shop_server/tingxi-shop-server", "shop" },
    { "build/run/tools/face_service/tingxi-face-service", "face" },
    { "build/run/tools/store_lookup/tingxi-store-lookup", "store" },
    { "build/run/shell/tingxi", "window" },
};

void writeExecutable(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// A copy of scripts/run in a checkout of stand-ins: nothing to install or build, the programs above
// in place of the built ones.
class RunScriptCheckout {
public:
    RunScriptCheckout()
    {
        fs::create_directories(root / "scripts");
        fs::copy_file(TINGXI_SOURCE_DIR "/scripts/run", root / "scripts" / "run");
        fs::copy_file(TINGXI_SOURCE_DIR "/scripts/env.sh", root / "scripts" / "env.sh");
        for (const char* step : { "install-deps", "fetch-star-photos", "fetch-photo-library" })
            writeExecutable(root / "scripts" / step, "#!/bin/sh\nexit 0\n");
        writeExecutable(root / "bin" / "cmake", "#!/bin/sh\nexit 0\n");
        for (const auto& [path, name] : kPrograms) {
            writeExecutable(root / path,
                "#!/bin/sh\necho $$ >\"" + (pids / name).string() + "\"\necho 'listening on 127.0.0.1:1'\nexec sleep 300\n");
        }
        fs::create_directories(pids);
    }

    // The process id a program wrote, or 0 when it has not started.
    [[nodiscard]] pid_t pidOf(const std::string& name) const
    {
        pid_t pid = 0;
        std::ifstream(pids / name) >> pid;
        return pid;
    }

    // Stops what a failed run left behind.
    void stopLeftovers() const
    {
        for (const auto& [path, name] : kPrograms) {
            if (const pid_t pid = pidOf(name); pid > 0)
                kill(pid, SIGKILL);
        }
    }

    TempDir root;
    TempDir work;
    fs::path pids = work / "pids";
};

bool isRunning(pid_t pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

} // namespace

// A service manager's stop or a closing terminal sends SIGTERM, Ctrl-C sends SIGINT: either stops
// the application and the services at once, never waiting for the window to be closed by hand.
TEST(RunScriptTest, TermAndIntStopTheApplicationAndTheServicesAtOnce)
{
    for (const auto& [signal, status] : { std::pair { SIGTERM, 143 }, std::pair { SIGINT, 130 } }) {
        SCOPED_TRACE(signal);
        RunScriptCheckout checkout;
        const ScopedEnvironment path("PATH", (checkout.root / "bin").string() + ":" + std::getenv("PATH"));
        const ScopedEnvironment display("DISPLAY", ":stand-in");
        const ScopedEnvironment temporary("TMPDIR", checkout.work.path().string());
        const ScopedEnvironment data("XDG_DATA_HOME", (checkout.work / "data").string());
        ChildProgram run({ "/bin/bash", (checkout.root / "scripts" / "run").string() });
        ASSERT_TRUE(run.started());
        // The script says it is starting the application; the application then writes its id.
        for (std::string line = run.readLine(); line.find("closing the window") == std::string::npos; line = run.readLine())
            ASSERT_FALSE(line.empty()) << "the script ended early";
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return checkout.pidOf("window") > 0; }, 10));

        run.signal(signal);
        const std::optional<int> ended = run.waitFor(10);
        EXPECT_EQ(ended, status) << "the script waited for the window";
        for (const auto& [program, name] : kPrograms)
            EXPECT_FALSE(isRunning(checkout.pidOf(name))) << name;
        checkout.stopLeftovers();
    }
}
