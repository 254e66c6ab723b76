/*
 * Checks the two process-wide clients, FaceAnalysisClient and SharingClient, which each hand out
 * one object from shared(). Because that state outlives a test, tests reset it before and after.
 * SharingClient keeps one connection per network in the order first connected, derives share
 * targets from them, and claims an opened URL only when its scheme is built from a connected
 * network's key.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/SharingClient.h"

namespace {

struct SharingFixture : testing::Test {
    SharingClient& client = SharingClient::shared();
    // Resetting on both sides keeps connections made by one test from reaching the next.
    void SetUp() override { client.resetForTesting(); }
    void TearDown() override { client.resetForTesting(); }
};

// Records each URL handleOpenURL hands to it as a WeChat callback.
struct RecordingReceiver : WeChatReceiver {
    std::vector<std::string> urls;
    void receivedWeChatCallback(const URL& url) override { urls.push_back(url.absoluteString()); }
};

} // namespace

TEST(FaceAnalysisClient, IsOneObjectThatRemembersItsInitialisation)
{
    auto& client = FaceAnalysisClient::shared();
    client.resetForTesting();
    EXPECT_FALSE(client.isInitialized());
    client.initialize("k", "s", FaceAnalysisClient::Region::UnitedStates);
    EXPECT_EQ(&FaceAnalysisClient::shared(), &client);
    EXPECT_TRUE(client.isInitialized());
    EXPECT_EQ(client.apiKey(), "k");
    EXPECT_EQ(client.apiSecret(), "s");
    EXPECT_EQ(client.region(), FaceAnalysisClient::Region::UnitedStates);
    client.resetForTesting();
}

TEST_F(SharingFixture, KeepsNetworksInFirstConnectionOrderWithWhatWasPassed)
{
    EXPECT_EQ(&SharingClient::shared(), &client);
    client.registerApp("app");
    client.connectWeChat("wx00aa", NetworkLibrary::WeChat);
    client.connectQZone("123", "sec", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    client.connectPocket("99-ab", "pocketapp1234");
    client.connectQQ("123", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    // Connecting again replaces what was given and keeps the place.
    client.connectQZone("456", "sec2", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);

    EXPECT_TRUE(client.isRegistered());
    EXPECT_EQ(client.appKey(), "app");
    // Five connect calls but QZone twice, so four connections, with QZone at index 1 where it was
    // first connected.
    ASSERT_EQ(client.connections().size(), 4u);
    EXPECT_EQ(client.connections()[1].network, ShareNetwork::QZone);
    using Params = std::vector<std::pair<std::string, std::string>>;
    // Parameters are an ordered list of pairs, so each NetworkLibrary passed adds its own
    // "library" entry and the key repeats.
    EXPECT_EQ(client.connections()[1].parameters,
        (Params { { "appKey", "456" }, { "appSecret", "sec2" }, { "library", "qq-messages" }, { "library", "qq-authorization" } }));
    EXPECT_EQ(client.connection(ShareNetwork::QQ)->parameter("appKey"), "123");
    EXPECT_EQ(client.connection(ShareNetwork::LinkedIn), nullptr);

    // WeChat alone yields three targets, session, timeline and favorites; every other network
    // yields one, all in connection order.
    const std::vector<ShareTarget> expected { ShareTarget::WeChatSession, ShareTarget::WeChatTimeline,
        ShareTarget::WeChatFavorites, ShareTarget::QZone, ShareTarget::Pocket, ShareTarget::QQ };
    EXPECT_EQ(client.shareTargets(), expected);
}

TEST_F(SharingFixture, AnswersYesOnlyForTheSchemesOfConnectedNetworks)
{
    client.connectWeChat("wx00aa", NetworkLibrary::WeChat);
    client.connectQQ("123", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    client.connectSinaWeibo("777", "s", "http://www.shop.example");
    client.connectFacebook("555", "s");

    RecordingReceiver receiver;
    // Schemes follow the keys passed: the WeChat key as is (in any case, as WX00AA shows), tencent
    // plus the QQ key, sinaweibosso. and wb plus the Weibo key, fb plus the Facebook key; the
    // Weibo redirect's http scheme is not claimed.
    const struct {
        const char* url;
        bool handled;
    } cases[] = {
        { "wx00aa://oauth?code=1", true },
        { "WX00AA://pay", true },
        { "tencent123://qzapp", true },
        { "sinaweibosso.777://response", true },
        { "wb777://response", true },
        { "fb555://authorize", true },
        { "fb556://authorize", false },
        { "tencent124://qzapp", false },
        { "http://www.shop.example/", false },
        { "fb://", false }, // Facebook with an empty key would give this scheme; it must not match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = URL::fromString(c.url);
        ASSERT_TRUE(url);
        // Both overloads must agree; the receiver ends up with only the two WeChat URLs, so other
        // networks' URLs never reach it.
        EXPECT_EQ(client.handleOpenURL(*url, &receiver), c.handled);
        EXPECT_EQ(client.handleOpenURL(*url, "com.example.source", Json::object(), nullptr), c.handled);
    }
    EXPECT_EQ(receiver.urls, (std::vector<std::string> { "wx00aa://oauth?code=1", "WX00AA://pay" }));

    // After a reset nothing is connected, so even the WeChat URL is refused; a null receiver is
    // accepted.
    client.resetForTesting();
    EXPECT_FALSE(client.handleOpenURL(*URL::fromString("wx00aa://oauth"), nullptr));
    EXPECT_TRUE(client.shareTargets().empty());
}
