/*
 * Tests the store lookup server, which answers product lookups and serves artwork.
 * StoreLookupServerTest starts an in-process server on the sample store data and sends requests
 * through the project's URLSession. StoreLookupDataTest checks that bad data files stop the start
 * with a stated reason. StoreLookupProgramTest runs the built program as a child process to check
 * its flags, its reported port and its exit status.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLSession.h"
#include "platform/graphics/Picture.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"
#include "tools/store_lookup/StoreLookupServer.h"

using nlohmann::json;

namespace {

// Adjacent string literals join, so the build must define TINGXI_SOURCE_DIR as a string literal.
constexpr const char* kSampleStore = TINGXI_SOURCE_DIR "/tools/store_lookup/sample/store.json";

URLResult send(const std::string& url, const std::string& method = "GET")
{
    URLRequest request(URL::fromString(url), 5);
    request.setMethod(method);
    return URLSession::shared().sendSynchronous(request);
}

// Returns a null JSON value on transport failure and a discarded value on a body that is not JSON,
// so the caller's field checks fail instead of throwing.
json lookUp(const StoreLookupServer& server, const std::string& query, const std::string& method = "GET")
{
    const URLResult result = send(server.baseURL() + "/lookup" + query, method);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->description : "");
    if (!result.ok())
        return {};
    EXPECT_EQ(result.response->statusCode, 200);
    return json::parse(result.body, nullptr, false);
}

class StoreLookupServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(server.start(), 0) << server.error(); }
    StoreLookupServer server { kSampleStore };
};

} // namespace

TEST_F(StoreLookupServerTest, AnswersTheSampleProductByGetAndPostWithItsArtwork)
{
    // Each pass makes two requests: the lookup and its artwork. The log therefore holds GET
    // lookup, GET artwork, then POST lookup at index 2, each entry recorded as the method followed
    // by the target.
    for (const char* method : { "GET", "POST" }) {
        SCOPED_TRACE(method);
        const json reply = lookUp(server, "?id=000000000", method);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["resultCount"], 1);
        ASSERT_EQ(reply["results"].size(), 1u);
        const json& product = reply["results"][0];
        EXPECT_EQ(product["version"], "1.2");
        EXPECT_EQ(product["trackName"], "汀溪眼镜试戴");
        EXPECT_TRUE(product["releaseNotes"].is_string());
        const URLResult artwork = send(product["artworkUrl100"].get<std::string>());
        ASSERT_TRUE(artwork.ok());
        EXPECT_TRUE(Picture::decode(artwork.body));
    }
    EXPECT_EQ(server.requests().at(2), "POST /lookup?id=000000000");

    // A set version replaces the data's version, and an empty string restores the data's "1.2".
    server.setVersion("1.2.0");
    EXPECT_EQ(lookUp(server, "?id=000000000")["results"][0]["version"], "1.2.0");
    server.setVersion("");
    EXPECT_EQ(lookUp(server, "?id=000000000")["results"][0]["version"], "1.2");
}

TEST_F(StoreLookupServerTest, AnUnknownProductIsAnEmptyListAndAMissingIdentifierARefusal)
{
    EXPECT_EQ(lookUp(server, "?id=42"), json::parse(R"({"resultCount": 0, "results": []})"));
    // The escaped "&id=" stays inside the single id value, so it matches nothing.
    EXPECT_EQ(lookUp(server, "?id=000000000%26id%3D1")["resultCount"], 0);
    const URLResult missing = send(server.baseURL() + "/lookup");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.response->statusCode, 400);
}

TEST_F(StoreLookupServerTest, ServesOnlyTheArtworkItsDataNames)
{
    // Only artwork named in the data is served; the data file cannot be reached, not even through
    // escaped "..".
    for (const char* path : { "/artwork/store.json", "/artwork/..%2Fstore.json", "/artwork/%2E%2E/store.json", "/store.json" }) {
        SCOPED_TRACE(path);
        const URLResult result = send(server.baseURL() + path);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.response->statusCode, 404);
        EXPECT_EQ(result.body.find("products"), std::string::npos);
    }
}

// The failures a client must bear, each reachable from a test.
TEST_F(StoreLookupServerTest, AnswersEachFailureItIsToldTo)
{
    // Each behaviour changes how later lookups are answered. DropConnection must yield a transport
    // error, and Products restores the normal answers.
    server.setBehaviour(StoreLookupServer::Behaviour::EmptyList);
    EXPECT_EQ(lookUp(server, "?id=000000000", "POST"), json::parse(R"({"resultCount": 0, "results": []})"));

    server.setBehaviour(StoreLookupServer::Behaviour::ErrorPage);
    const URLResult page = send(server.baseURL() + "/lookup?id=000000000", "POST");
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.response->statusCode, 500);
    EXPECT_FALSE(json::accept(page.body));

    server.setBehaviour(StoreLookupServer::Behaviour::DropConnection);
    const URLResult dropped = send(server.baseURL() + "/lookup?id=000000000", "POST");
    EXPECT_TRUE(dropped.error);

    server.setBehaviour(StoreLookupServer::Behaviour::Products);
    EXPECT_EQ(lookUp(server, "?id=000000000")["resultCount"], 1);
}

TEST(StoreLookupDataTest, ABadDataFileStopsTheStartWithItsReason)
{
    struct Case {
        const char* what;
        // A null text means no file is written, so the start fails to read it.
        const char* text; // nullptr: no file at all
        const char* reason;
    };
    const Case cases[] = {
        { "no file", nullptr, "cannot read" },
        { "not JSON", "products: none", "parse" },
        { "no list", R"({"products": {}})", "\"products\" list" },
        { "missing version", R"({"products": [{"trackId": "1", "trackName": "a", "releaseNotes": "", "artwork": "a.png"}]})", "version" },
        { "artwork elsewhere", R"({"products": [{"trackId": "1", "trackName": "a", "version": "1", "releaseNotes": "", "artwork": "../a.png"}]})", "artwork" },
    };
    const TempDir dir;
    // Each case writes its own file, named after the case, in one shared folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / (std::string(c.what) + ".json");
        if (c.text)
            std::ofstream(file) << c.text;
        StoreLookupServer server(file);
        EXPECT_EQ(server.start(), -1);
        EXPECT_NE(server.error().find(c.reason), std::string::npos) << server.error();
    }
}

TEST(StoreLookupProgramTest, SaysWhereItListensServesTheGivenVersionAndStopsOnTerm)
{
    // Port 0 lets the program choose a port, which it reports and readListeningPort reads back.
    // "--version" overrides the data's version.
    ChildProgram store({ TINGXI_STORE_LOOKUP_PROGRAM, "--port", "0", "--data", kSampleStore, "--version", "2.0" });
    ASSERT_TRUE(store.started());
    const int port = store.readListeningPort();
    ASSERT_GT(port, 0);
    const URLResult result = send("http://127.0.0.1:" + std::to_string(port) + "/lookup?id=000000000", "POST");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(json::parse(result.body)["results"][0]["version"], "2.0");

    // The program must exit with status 0 when terminated.
    EXPECT_EQ(store.terminate(), 0);
}

TEST(StoreLookupProgramTest, RefusesBadFlags)
{
    // Each bad flag, whether an '=' form, "--port" given "x", or an unknown flag, must end the
    // program with exit status 2.
    for (const char* flag : { "--port=1", "--port", "--colour" }) {
        SCOPED_TRACE(flag);
        ChildProgram store({ TINGXI_STORE_LOOKUP_PROGRAM, flag, "x" });
        ASSERT_TRUE(store.started());
        EXPECT_EQ(store.wait(), 2);
    }
}
