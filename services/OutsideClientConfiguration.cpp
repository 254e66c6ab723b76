/*
 * Configures the face-analysis client and the sharing client once, reading every key, secret and
 * address from Settings. The face key is initialized with its secret and region, the endpoint is
 * set next, and the same key is copied into the current user record. The sharing client registers
 * the application key, then connects each network in turn. Some networks share a redirect address,
 * and QQ reuses the QZone key.
 */
#include "services/OutsideClientConfiguration.h"

#include "platform/foundation/Settings.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/SharingClient.h"
#include "services/Util.h"

void OutsideClientConfiguration::configure()
{
    const Settings& settings = Settings::shared();
    // Looks up a sharing value by its name in the shared Settings; `settings` is a reference to
    // the shared object, so the lambda reads it live.
    auto value = [&](const char* name) { return settings.sharingValue(name); };

    const std::string faceKey = settings.faceApiKey();
    // Only a stored region of 1 selects the United States; any other value, such as 0 or 2, falls
    // to China.
    const auto region = settings.faceApiRegion() == 1 ? FaceAnalysisClient::Region::UnitedStates : FaceAnalysisClient::Region::China;
    FaceAnalysisClient::shared().initialize(faceKey, settings.faceApiSecret(), region);
    FaceAnalysisClient::shared().setEndpoint(settings.faceApiEndpoint());
    // The key also goes into the user record, so later readers get it without going back to
    // Settings.
    Util::getCurrentUserInfo()->setFaceAPIKey(faceKey);

    SharingClient& sharing = SharingClient::shared();
    sharing.registerApp(value("app_key"));

    // Each redirect address serves several networks. A goes to Tencent Weibo, Twitter, NetEase and
    // Sohu Weibo. B goes to KaiXin and YouDao Note, and C goes to Sohu Kan and LinkedIn.
    const std::string redirectA = value("redirect_a");
    const std::string redirectB = value("redirect_b");
    const std::string redirectC = value("redirect_c");
    // QQ shares QZone's key.
    const std::string qzoneKey = value("qzone_app_key");

    sharing.connectWeChat(value("wechat_app_id"), NetworkLibrary::WeChat);
    sharing.connectQZone(qzoneKey, value("qzone_app_secret"), NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    // Sina Weibo takes the shop's base address in the place where the others take a redirect
    // value.
    sharing.connectSinaWeibo(value("sina_weibo_app_key"), value("sina_weibo_app_secret"), settings.shopBaseURL());
    sharing.connectTencentWeibo(value("tencent_weibo_app_key"), value("tencent_weibo_app_secret"), redirectA, NetworkLibrary::TencentWeibo);
    sharing.connectRenren(value("renren_app_id"), value("renren_app_key"), value("renren_app_secret"), NetworkLibrary::Renren);
    sharing.connectQQ(qzoneKey, NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    sharing.connectFacebook(value("facebook_app_key"), value("facebook_app_secret"));
    sharing.connectTwitter(value("twitter_consumer_key"), value("twitter_consumer_secret"), redirectA);
    sharing.connectNetEaseWeibo(value("netease_weibo_app_key"), value("netease_weibo_app_secret"), redirectA);
    sharing.connectSohuWeibo(value("sohu_weibo_consumer_key"), value("sohu_weibo_consumer_secret"), redirectA);
    sharing.connectDouban(value("douban_app_key"), value("douban_app_secret"), value("douban_redirect"));
    sharing.connectKaiXin(value("kaixin_app_key"), value("kaixin_app_secret"), redirectB);
    sharing.connectInstapaper(value("instapaper_consumer_key"), value("instapaper_consumer_secret"));
    sharing.connectYouDaoNote(value("youdao_note_consumer_key"), value("youdao_note_consumer_secret"), redirectB);
    sharing.connectSohuKan(value("sohu_kan_app_key"), value("sohu_kan_app_secret"), redirectC);
    sharing.connectPocket(value("pocket_consumer_key"), value("pocket_redirect"));
    sharing.connectEvernote(EvernoteService::Sandbox, value("evernote_consumer_key"), value("evernote_consumer_secret"));
    sharing.connectLinkedIn(value("linkedin_api_key"), value("linkedin_secret_key"), redirectC);
}
