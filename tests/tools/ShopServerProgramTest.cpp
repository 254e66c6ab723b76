/*
 * Starts the built shop server program on a system-chosen port with the sample data and fetches
 * share_content.php with libcurl, expecting a body that contains a content key. It then expects
 * exit status 0 when the server is terminated, and skips if the program has not been built.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/ChildProgram.h"

namespace {

// The program is built beside this test program's folder: tests/tools -> tools/shop_server.
std::filesystem::path programPath()
{
    // Three parent_path steps go from the test binary's path up to the build root.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path().parent_path() / "tools/shop_server/tingxi-shop-server";
}

// libcurl write callback: appends each chunk to the std::string passed as WRITEDATA and returns
// the full byte count, since returning less makes libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

TEST(ShopServerProgramTest, PrintsItsPortServesAndStopsOnTerm)
{
    const auto program = programPath();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the tingxi-shop-server target first: " << program;

    const std::string data = std::string(TINGXI_SOURCE_DIR) + "/tools/shop_server/sample";
    ChildProgram server({ program.string(), "--port", "0", "--data", data });
    ASSERT_TRUE(server.started());
    // The line naming the port appears once the server listens.
    const int port = server.readListeningPort();
    ASSERT_GT(port, 0);

    std::string body;
    CURL* easy = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/share_content.php";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // A 5-second cap keeps a server that never answers from stalling the test.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
    curl_easy_cleanup(easy);
    EXPECT_NE(body.find("\"content\""), std::string::npos) << body;

    EXPECT_EQ(server.terminate(), 0);
}

} // namespace
