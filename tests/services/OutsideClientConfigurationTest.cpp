/*
 * Tests OutsideClientConfiguration::configure, which reads the settings the fixture overrides and
 * sets up the shared FaceAnalysisClient and SharingClient from them. The fixture resets both
 * shared clients before setting the overrides, and again after clearing them. As a result each
 * test starts with neither client configured and leaves neither configured behind.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Settings.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/SharingClient.h"
#include "services/OutsideClientConfiguration.h"
#include "services/Util.h"

namespace {

struct ConfigurationFixture : testing::Test {
    void SetUp() override
    {
        FaceAnalysisClient::shared().resetForTesting();
        SharingClient::shared().resetForTesting();
        Settings& settings = Settings::shared();
        settings.setOverride("face_key", "0123456789abcdef0123456789abcdef");
        settings.setOverride("face_secret", "secret-value_0123456789abcdefABCD");
        // "0" selects Region::China, as the first test checks.
        settings.setOverride("face_region", "0");
        settings.setOverride("face_endpoint", "http://127.0.0.1:9/v2");
        settings.setOverride("shop_base_url", "http://www.shop.example");
        settings.setOverride("sharing.qzone_app_key", "1234567890");
        settings.setOverride("sharing.wechat_app_id", "wx0123456789abcdef");
        settings.setOverride("sharing.redirect_a", "http://www.share.example");
        // Three redirect forms, with and without "www" and a trailing slash, so each network's
        // exact string can be checked.
        settings.setOverride("sharing.redirect_b", "http://www.share.example/");
        settings.setOverride("sharing.redirect_c", "http://share.example");
    }
    void TearDown() override
    {
        Settings::shared().clearOverrides();
        FaceAnalysisClient::shared().resetForTesting();
        SharingClient::shared().resetForTesting();
    }
};

} // namespace

TEST_F(ConfigurationFixture, FaceClientAndCurrentUserGetTheSameKey)
{
    OutsideClientConfiguration::configure();
    const auto& face = FaceAnalysisClient::shared();
    EXPECT_TRUE(face.isInitialized());
    EXPECT_EQ(face.apiKey(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(face.apiSecret(), "secret-value_0123456789abcdefABCD");
    EXPECT_EQ(face.region(), FaceAnalysisClient::Region::China);
    EXPECT_EQ(face.endpoint(), "http://127.0.0.1:9/v2");
    // The current user's face key is the one the face client got.
    EXPECT_EQ(Util::getCurrentUserInfo()->faceAPIKey(), face.apiKey());
}

TEST_F(ConfigurationFixture, ConnectsTheEighteenNetworksInTheShareSheetOrder)
{
    OutsideClientConfiguration::configure();
    const auto& sharing = SharingClient::shared();
    EXPECT_TRUE(sharing.isRegistered());

    const std::vector<ShareNetwork> order { ShareNetwork::WeChat, ShareNetwork::QZone, ShareNetwork::SinaWeibo,
        ShareNetwork::TencentWeibo, ShareNetwork::Renren, ShareNetwork::QQ, ShareNetwork::Facebook, ShareNetwork::Twitter,
        ShareNetwork::NetEaseWeibo, ShareNetwork::SohuWeibo, ShareNetwork::Douban, ShareNetwork::KaiXin,
        ShareNetwork::Instapaper, ShareNetwork::YouDaoNote, ShareNetwork::SohuKan, ShareNetwork::Pocket,
        ShareNetwork::Evernote, ShareNetwork::LinkedIn };
    std::vector<ShareNetwork> connected;
    for (const auto& connection : sharing.connections())
        connected.push_back(connection.network);
    EXPECT_EQ(connected, order);

    const auto targets = sharing.shareTargets();
    // Twenty targets from eighteen networks: WeChat alone gives three, session, timeline and
    // favorites, so 18 − 1 + 3 = 20.
    ASSERT_EQ(targets.size(), 20u);
    EXPECT_EQ(std::vector<ShareTarget>(targets.begin(), targets.begin() + 3),
        (std::vector<ShareTarget> { ShareTarget::WeChatSession, ShareTarget::WeChatTimeline, ShareTarget::WeChatFavorites }));
    EXPECT_EQ(targets.back(), ShareTarget::LinkedIn);

    // QQ reuses QZone's key; the redirect addresses are the forms each network takes.
    EXPECT_EQ(sharing.connection(ShareNetwork::QQ)->parameter("appKey"), "1234567890");
    EXPECT_EQ(sharing.connection(ShareNetwork::QZone)->parameter("appKey"), "1234567890");
    // SinaWeibo's redirect comes from shop_base_url, while the other networks get their own
    // redirect setting exactly as written, trailing slash included.
    EXPECT_EQ(sharing.connection(ShareNetwork::SinaWeibo)->parameter("redirectUri"), "http://www.shop.example");
    EXPECT_EQ(sharing.connection(ShareNetwork::Twitter)->parameter("redirectUri"), "http://www.share.example");
    EXPECT_EQ(sharing.connection(ShareNetwork::KaiXin)->parameter("redirectUri"), "http://www.share.example/");
    EXPECT_EQ(sharing.connection(ShareNetwork::LinkedIn)->parameter("redirectUri"), "http://share.example");
    EXPECT_EQ(sharing.connection(ShareNetwork::Evernote)->parameter("serviceType"), "0");

    // The networks' call-backs come back in; other URLs are not the sharing client's.
    auto& mutableSharing = SharingClient::shared();
    // Accepted schemes are the WeChat app id and "tencent" followed by the QZone key; an unrelated
    // scheme is refused.
    EXPECT_TRUE(mutableSharing.handleOpenURL(*URL::fromString("wx0123456789abcdef://oauth"), nullptr));
    EXPECT_TRUE(mutableSharing.handleOpenURL(*URL::fromString("tencent1234567890://qzapp"), nullptr));
    EXPECT_FALSE(mutableSharing.handleOpenURL(*URL::fromString("other://x"), nullptr));
}
