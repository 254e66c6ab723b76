/*
 * Checks the Settings singleton: its bundled placeholder values match fixed patterns, and its
 * sources rank bundled values, then the file named by TINGXI_SETTINGS, then environment variables,
 * then in-process overrides. It also checks that loading logs no setting value and that each key
 * maps to an environment variable name. Settings::shared() is process-wide, so the fixture resets
 * variables, overrides and loaded values before and after each test, and no test sees another's
 * state.
 */
#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "platform/foundation/Settings.h"

namespace {

// Every environment variable a test here may set; clear() unsets each of them so the next test
// reads only the bundled values again.
const char* const kVariables[] = {
    "TINGXI_SETTINGS", "TINGXI_SHOP_BASE_URL", "TINGXI_SHOP_DOMAIN", "TINGXI_FACE_ENDPOINT", "TINGXI_FACE_KEY",
    "TINGXI_FACE_SECRET", "TINGXI_FACE_REGION", "TINGXI_STORE_IDENTIFIER", "TINGXI_STORE_LOOKUP_URL",
    "TINGXI_SHARING_APP_KEY", "TINGXI_SHARING_WECHAT_APP_ID",
};

} // namespace

class SettingsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // The variables are unset and the overrides dropped before reload(), because reload takes in
    // whatever the environment holds at that moment and would otherwise keep the values a test
    // set.
    static void clear()
    {
        for (const char* name : kVariables)
            unsetenv(name);
        Settings::shared().clearOverrides();
        Settings::shared().reload();
    }
};

TEST_F(SettingsTest, BundledPlaceholdersHaveTheirForms)
{
    const Settings& settings = Settings::shared();
    // Only the bundled values are in effect here, because SetUp cleared every variable and
    // override and then reloaded.
    EXPECT_EQ(settings.shopBaseURL(), "http://www.tingxi-glasses.example");
    EXPECT_EQ(settings.shopDomain(), "tingxi-glasses.example");
    EXPECT_EQ(settings.faceApiRegion(), 0);
    EXPECT_FALSE(settings.faceApiEndpoint().empty());
    EXPECT_FALSE(settings.storeLookupURL().empty());

    struct Form {
        const char* key;
        const char* pattern;
    };
    // Each key is paired with the regular expression its bundled value must match; regex_match
    // requires the whole value to fit, so a value with extra characters before or after fails.
    const Form forms[] = {
        { "face_key", "[0-9a-f]{32}" },
        { "face_secret", "[A-Za-z0-9_-]{32}" },
        { "store_identifier", "[0-9]+" },
        { "sharing.app_key", "[0-9a-f]{12}" },
        { "sharing.wechat_app_id", "[a-z]{2}[0-9a-f]{16}" },
        { "sharing.qzone_app_key", "[0-9]{10}" },
        { "sharing.qzone_app_secret", "[A-Za-z0-9]{16}" },
        { "sharing.sina_weibo_app_key", "[0-9]{9}" },
        { "sharing.sina_weibo_app_secret", "[0-9a-f]{32}" },
        { "sharing.tencent_weibo_app_key", "[0-9]{9}" },
        { "sharing.tencent_weibo_app_secret", "[0-9a-f]{32}" },
        { "sharing.renren_app_id", "[0-9]{6}" },
        { "sharing.renren_app_key", "[0-9a-f]{32}" },
        { "sharing.renren_app_secret", "[0-9a-f]{32}" },
        { "sharing.facebook_app_key", "[0-9]{15}" },
        { "sharing.facebook_app_secret", "[0-9a-f]{32}" },
        { "sharing.twitter_consumer_key", "[A-Za-z0-9]{21}" },
        { "sharing.twitter_consumer_secret", "[A-Za-z0-9]{42}" },
        { "sharing.netease_weibo_app_key", "[A-Za-z0-9]{16}" },
        { "sharing.netease_weibo_app_secret", "[A-Za-z0-9]{32}" },
        { "sharing.sohu_weibo_consumer_key", "[A-Za-z0-9]{20}" },
        { "sharing.sohu_weibo_consumer_secret", "[A-Za-z0-9)!*]{40}" },
        { "sharing.douban_app_key", "[0-9a-f]{32}" },
        { "sharing.douban_app_secret", "[0-9a-f]{16}" },
        { "sharing.kaixin_app_key", "[0-9a-f]{32}" },
        { "sharing.kaixin_app_secret", "[0-9a-f]{32}" },
        { "sharing.instapaper_consumer_key", "[A-Za-z0-9]{50}" },
        { "sharing.instapaper_consumer_secret", "[A-Za-z0-9]{50}" },
        { "sharing.youdao_note_consumer_key", "[0-9a-f]{32}" },
        { "sharing.youdao_note_consumer_secret", "[0-9a-f]{32}" },
        { "sharing.sohu_kan_app_key", "[0-9a-f]{32}" },
        { "sharing.sohu_kan_app_secret", "[0-9a-f]{32}" },
        { "sharing.pocket_consumer_key", "[0-9]{5}-[0-9a-f]{24}" },
        { "sharing.evernote_consumer_key", "[a-z]{8}-[0-9]{4}" },
        { "sharing.evernote_consumer_secret", "[0-9a-f]{16}" },
        { "sharing.linkedin_api_key", "[a-z0-9]{12}" },
        { "sharing.linkedin_secret_key", "[A-Za-z0-9]{16}" },
        { "sharing.redirect_a", "http://www\\.[a-z.-]+" },
        { "sharing.redirect_b", "http://www\\.[a-z.-]+/" },
        { "sharing.redirect_c", "http://[a-z-]+\\.[a-z.]+" },
        { "sharing.pocket_redirect", "pocketapp1234" },
        { "sharing.douban_redirect", "https?://.+" },
    };
    for (const auto& form : forms)
        EXPECT_TRUE(std::regex_match(settings.value(form.key), std::regex(form.pattern))) << form.key << " does not have its form (value not shown)";
    // sharingValue(name) reads the same entry as value with the "sharing." prefix added.
    EXPECT_EQ(settings.sharingValue("wechat_app_id"), settings.value("sharing.wechat_app_id"));
}

TEST_F(SettingsTest, LaterSourcesWinInOrder)
{
    TempDir dir;
    const auto overrideFile = dir / "settings.json";
    // The file sets values that the environment also sets (shop_domain), or does not set
    // (face_key, face_region, sharing.app_key), so each check below shows which source won.
    std::ofstream(overrideFile) << R"({"shop_domain": "file.example", "face_key": "from-file", "face_region": 1,
        "sharing": {"app_key": "file-app-key"}})";
    setenv("TINGXI_SETTINGS", overrideFile.c_str(), 1);
    setenv("TINGXI_SHOP_BASE_URL", "http://127.0.0.1:8642/", 1);
    setenv("TINGXI_SHOP_DOMAIN", "127.0.0.1:8642", 1);
    setenv("TINGXI_SHARING_WECHAT_APP_ID", "wx-from-env", 1);
    Settings& settings = Settings::shared();
    settings.reload();

    EXPECT_EQ(settings.shopBaseURL(), "http://127.0.0.1:8642");
    EXPECT_EQ(settings.shopDomain(), "127.0.0.1:8642");
    EXPECT_EQ(settings.faceApiKey(), "from-file");
    EXPECT_EQ(settings.faceApiRegion(), 1);
    EXPECT_EQ(settings.sharingValue("app_key"), "file-app-key");
    EXPECT_EQ(settings.sharingValue("wechat_app_id"), "wx-from-env");
    // Set by neither the file nor the environment, the store identifier falls through to the
    // bundled value.
    EXPECT_EQ(settings.storeIdentifier(), "000000000");

    // An override wins over the environment at once, without reload(). clearOverrides() likewise
    // brings the environment value back without a reload.
    settings.setOverride("shop_domain", "override.example");
    EXPECT_EQ(settings.shopDomain(), "override.example");
    settings.clearOverrides();
    EXPECT_EQ(settings.shopDomain(), "127.0.0.1:8642");
}

TEST_F(SettingsTest, NoValueReachesTheLog)
{
    TempDir dir;
    const auto overrideFile = dir / "settings.json";
    std::ofstream(overrideFile) << R"({"face_secret": "s3cr3t-value"})";
    setenv("TINGXI_SETTINGS", overrideFile.c_str(), 1);
    setenv("TINGXI_FACE_KEY", "k3y-value", 1);
    // Everything written to stderr during both reloads is captured, including the warning about
    // the missing file.
    testing::internal::CaptureStderr();
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().faceApiSecret(), "s3cr3t-value");
    EXPECT_EQ(Settings::shared().faceApiKey(), "k3y-value");
    // A file that does not exist must give a log line naming its path, while neither loaded value
    // may appear anywhere in the captured log.
    setenv("TINGXI_SETTINGS", (dir / "missing.json").c_str(), 1);
    Settings::shared().reload();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(log.find("k3y"), std::string::npos);
    EXPECT_NE(log.find("missing.json"), std::string::npos);
}

TEST(SettingsNameTest, EnvironmentNamesFollowTheKeys)
{
    // The name is the shown prefix plus the key in upper case, with each dot turned into an
    // underscore: sharing.wechat_app_id becomes TINGXI_SHARING_WECHAT_APP_ID.
    EXPECT_EQ(Settings::environmentName("shop_base_url"), "TINGXI_SHOP_BASE_URL");
    EXPECT_EQ(Settings::environmentName("sharing.wechat_app_id"), "TINGXI_SHARING_WECHAT_APP_ID");
}
