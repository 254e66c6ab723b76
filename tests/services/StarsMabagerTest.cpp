/*
 * Tests the StarsMabager HTTP client against a local ShopServer that serves sample data, and
 * against a LoopbackServer that records raw requests. SetUp points the client at the server
 * through Settings overrides, and TearDown clears them. Each call reports through a success or a
 * failure callback. An Answer counts those calls and keeps the success value, and the test turns
 * the main RunLoop until one callback has fired or ten seconds pass. The client is the
 * process-wide instance, so the address it uses comes from whatever override is in place when a
 * request is issued.
 */
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "services/LogicManager.h"
#include "services/StarsMabager.h"
#include "tests/support/LoopbackServer.h"
#include "tools/shop_server/ShopServer.h"

namespace {

// Counts callback calls so a test can check that exactly one of success or failure ran, and keeps
// the last success value.
struct Answer {
    int successes = 0;
    int failures = 0;
    Json result;
    // Done as soon as either callback has fired once; the wait helpers loop on this.
    bool done() const { return successes + failures > 0; }
};

// The callback captures the Answer by reference, so the Answer must outlive the request. Each test
// keeps it alive by waiting on it before it leaves scope.
StarsMabager::Success into(Answer& answer)
{
    return [&answer](const Json& result) {
        ++answer.successes;
        answer.result = result;
    };
}

StarsMabager::Failure failed(Answer& answer)
{
    // The failure callback takes no argument, so a failed call hands the caller no value.
    return [&answer] { ++answer.failures; };
}

// The API client against the stand-in shop server with its sample data.
class StarsMabagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // start yields a positive port on success; on failure the server's error text is shown
        // with the assertion.
        ASSERT_GT(m_server.start(), 0) << m_server.error();
        Settings::shared().setOverride("shop_base_url", m_server.baseURL());
        // The domain is overridden as host:port, next to the base URL.
        Settings::shared().setOverride("shop_domain", "127.0.0.1:" + std::to_string(m_server.port()));
    }
    void TearDown() override
    {
        m_server.stop();
        Settings::shared().clearOverrides();
    }

    // Turns the main RunLoop until a callback has fired; if ten seconds pass first, the test
    // fails.
    static void wait(const Answer& answer) { ASSERT_TRUE(RunLoop::main().runUntil([&] { return answer.done(); }, 10)); }

    // The client is fetched while the fixture is built, before SetUp sets the overrides. The tests
    // still reach the server, which shows the base address is read per request rather than when
    // the client is made.
    std::shared_ptr<StarsMabager> m_client = LogicManager::getSingleton()->getStarsManager();
    // The sample data directory is found under the source tree through TINGXI_SOURCE_DIR.
    ShopServer m_server { std::string(TINGXI_SOURCE_DIR) + "/tools/shop_server/sample" };
};

} // namespace

TEST(ShopSingletons, OneLogicManagerHoldingTheOneApiClient)
{
    const auto logic = LogicManager::getSingleton();
    EXPECT_EQ(logic, LogicManager::getSingleton());
    EXPECT_EQ(logic->getStarsManager(), StarsMabager::shareInstance());
    EXPECT_EQ(logic->starManager(), StarsMabager::shareInstance());
    // The base class keeps no shared instance of its own; only StarsMabager's is set.
    EXPECT_EQ(ManagerBase::shareInstance(), nullptr);
    ASSERT_TRUE(StarsMabager::shareInstance()->httpRequest());
    // The client carries its own HTTP client, not the default one.
    EXPECT_NE(StarsMabager::shareInstance()->httpRequest(), HttpRequest::defaultClient());
    // Nothing in this program changes the purchase-route choice: it starts as a new run has it.
    EXPECT_FALSE(logic->noNote());
    EXPECT_EQ(logic->chos(), 0);
}

TEST_F(StarsMabagerTest, CategoriesAndAPageOfACategory)
{
    Answer categories;
    m_client->getCategorySuccess(into(categories), failed(categories));
    wait(categories);
    ASSERT_EQ(categories.successes, 1);
    EXPECT_EQ(JsonText::describe(categories.result["success"]), "1");
    ASSERT_TRUE(categories.result["category"].is_array());
    // The sample's first category is the one the page request below uses.
    EXPECT_EQ(categories.result["category"][0], "全框");

    // Page 2 is sent as start=2 (a page index, not an offset); the sample's 30 frames leave 6 for it.
    Answer page;
    m_client->getGlassListWithPageNum(2, "全框", into(page), failed(page));
    wait(page);
    ASSERT_EQ(page.successes, 1);
    // The category is percent-encoded in the target, and count is fixed at 12 per page.
    EXPECT_EQ(m_server.requests().back(), "/download_glass.php?start=2&count=12&category=%E5%85%A8%E6%A1%86");
    EXPECT_EQ(JsonText::describe(page.result["success"]), "1");
    // With start=2 and 12 per page, pages 0 and 1 take 24 of the 30 frames, which leaves 6 in
    // every parallel list.
    for (const char* key : { "url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url" })
        EXPECT_EQ(page.result[key].size(), 6u) << key;
}

TEST_F(StarsMabagerTest, StarNamesPhotosAndShareText)
{
    Answer names;
    m_client->getStarsFirstNamesuccess(into(names), failed(names));
    wait(names);
    ASSERT_EQ(names.successes, 1);
    // The name list comes from the android variant of the star endpoint, while the letter query
    // further down uses get_star_images.php.
    EXPECT_EQ(m_server.requests().back(), "/get_star_image_android.php?fetch=name_list");
    ASSERT_FALSE(names.result["name_list"].empty());
    EXPECT_EQ(names.result["name_list"][0]["index"], "A");

    // The first name under the first letter feeds the photo request, so this test depends on the
    // sample listing at least one name under "A".
    const std::string star = names.result["name_list"][0]["names"][0];
    Answer photos;
    m_client->getPhotolistWithKName(star, into(photos), failed(photos));
    wait(photos);
    ASSERT_EQ(photos.successes, 1);
    EXPECT_FALSE(photos.result["image_list"].empty());

    Answer share;
    m_client->getShareContent(into(share), failed(share));
    wait(share);
    ASSERT_EQ(share.successes, 1);
    EXPECT_EQ(m_server.requests().back(), "/share_content.php");
    EXPECT_TRUE(share.result["content"].is_string());
}

TEST_F(StarsMabagerTest, UncalledEndpointsSendTheirQueries)
{
    Answer letter;
    // Only the path and query the server saw are checked here, whatever the reply is.
    m_client->getStarsNameWithFName("A", into(letter), failed(letter));
    wait(letter);
    EXPECT_EQ(m_server.requests().back(), "/get_star_images.php?fetch=name_list&letter=A");

    Answer key;
    m_client->getFaceAPIKEYsuccess(into(key), failed(key));
    wait(key);
    // The face-key request always sends the same fixed facekey value.
    EXPECT_EQ(m_server.requests().back(), "/action_face_id_key.php?facekey=tingxi");
}

TEST_F(StarsMabagerTest, CallersSeeSuccessWithTheValueOrFailureWithNothing)
{
    // Each case pins one reply on the categories path. A bare true succeeds with a null result,
    // and a JSON array succeeds with that array. An object whose result is 0 fails, and so does a
    // body that is not JSON. A 500 fails even though its body carries a success flag. On failure
    // the Answer's result stays default.
    const struct {
        int status;
        std::string body;
        bool succeeds;
        Json result;
    } cases[] = {
        { 200, "true", true, nullptr },
        { 200, R"(["a"])", true, Json::array({ "a" }) },
        { 200, R"({"result":0,"falseReason":"no"})", false, {} },
        { 200, "faulse", false, {} },
        { 500, R"({"success":1})", false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        m_server.overrideReply("/return_cat.php", c.status, c.body);
        Answer answer;
        m_client->getCategorySuccess(into(answer), failed(answer));
        wait(answer);
        // Every call fires exactly one callback, never both and never none.
        EXPECT_EQ(answer.successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(answer.failures, c.succeeds ? 0 : 1);
        EXPECT_EQ(answer.result, c.result);
    }
    // With the overrides cleared, the server gives its sample replies again.
    m_server.clearOverrides();

    // A lost connection is just as silent.
    m_server.stop();
    Answer lost;
    m_client->getCategorySuccess(into(lost), failed(lost));
    wait(lost);
    EXPECT_EQ(lost.failures, 1);
}

TEST(StarsMabagerQueries, ValuesWithDelimitersReachTheServerAsOneValue)
{
    // The server records each request's raw target and decoded value. Values holding &, =, +, #,
    // %, a space or quotes must each arrive as one parameter value.
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen; // raw target, decoded value
    std::vector<size_t> parameterCounts;
    server.get(".*", [&](const LoopbackRequest& request, LoopbackReply& response) {
        std::lock_guard lock(mutex);
        // Picks whichever query key the endpoint that was hit uses for the value.
        const char* key = request.hasParameter("category") ? "category" : request.hasParameter("name") ? "name" : "letter";
        seen.emplace_back(request.target, request.parameter(key));
        // Counting parameters shows that no delimiter inside a value split off an extra parameter.
        parameterCounts.push_back(request.parameters.size());
        response.setContent("{}", "application/json");
    });
    server.start();
    Settings::shared().setOverride("shop_base_url", server.url(""));

    // The shared instance is used directly, since this test has no fixture.
    const auto client = StarsMabager::shareInstance();
    const std::string values[] = { "A&B", "a=b", "1+1", "#tag", "100%", "半 框", "\"<x>\"" };
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        const std::function<void(Answer&)> sends[] = {
            [&](Answer& a) { client->getGlassListWithPageNum(0, value, into(a), failed(a)); },
            [&](Answer& a) { client->getPhotolistWithKName(value, into(a), failed(a)); },
            [&](Answer& a) { client->getStarsNameWithFName(value, into(a), failed(a)); },
        };
        for (const auto& send : sends) {
            Answer answer;
            send(answer);
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return answer.done(); }, 10));
            EXPECT_EQ(answer.successes, 1);
        }
    }
    server.stop();
    Settings::shared().clearOverrides();

    // Each value is sent three times, always in the order glass list, photo list, star-letter
    // query.
    ASSERT_EQ(seen.size(), std::size(values) * 3);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].first);
        EXPECT_EQ(seen[i].second, values[i / 3]);
        // The glass-list request carries three parameters (start, count and category); the other
        // two each carry two, such as fetch plus letter.
        EXPECT_EQ(parameterCounts[i], i % 3 == 0 ? 3u : 2u);
    }
    // The & inside the value is sent as %26, so the server does not see a second parameter.
    EXPECT_EQ(seen[0].first, "/download_glass.php?start=0&count=12&category=A%26B");
}

TEST(StarsMabagerQueries, ABaseAddressThatIsNoURLFailsQuietly)
{
    // A base address that does not parse as a URL still ends in exactly one failure callback.
    Settings::shared().setOverride("shop_base_url", "not a base url");
    Answer answer;
    StarsMabager::shareInstance()->getCategorySuccess(into(answer), failed(answer));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answer.done(); }, 10));
    EXPECT_EQ(answer.failures, 1);
    Settings::shared().clearOverrides();
}
