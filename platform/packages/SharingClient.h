#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/URL.h"

// The 18 networks the sharing client reaches.
enum class ShareNetwork {
    WeChat, QZone, SinaWeibo, TencentWeibo, Renren, QQ, Facebook, Twitter, NetEaseWeibo, SohuWeibo,
    Douban, KaiXin, Instapaper, YouDaoNote, SohuKan, Pocket, Evernote, LinkedIn,
};

// What the share sheet offers: one target per network, three for WeChat.
enum class ShareTarget {
    WeChatSession, WeChatTimeline, WeChatFavorites, QZone, SinaWeibo, TencentWeibo, Renren, QQ, Facebook,
    Twitter, NetEaseWeibo, SohuWeibo, Douban, KaiXin, Instapaper, YouDaoNote, SohuKan, Pocket, Evernote,
    LinkedIn,
};

// The networks' own client libraries whose entry points the application hands to the connections.
enum class NetworkLibrary { WeChat, QQMessages, QQAuthorization, TencentWeibo, Renren };

enum class EvernoteService { Sandbox = 0, China = 1, International = 2 };

// One connected network and what its connection was given, by name, in the order given.
struct SharingConnection {
    ShareNetwork network;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<std::string> urlSchemes; // the schemes under which this network calls the application back

    [[nodiscard]] std::optional<std::string> parameter(const std::string& name) const;
};

// Receives the requests and responses that WeChat sends back through an incoming URL.
class WeChatReceiver {
public:
    virtual ~WeChatReceiver() = default;
    virtual void receivedWeChatCallback(const URL& url) { }
};

// The social-sharing client, one per process, used on the main thread. Start-up registers it and
// connects the networks; it keeps them in the order in which they were first connected (a repeated
// connection replaces what was given and keeps the place), which is the order of the share sheet.
class SharingClient {
public:
    static SharingClient& shared();

    void registerApp(std::string appKey);
    [[nodiscard]] bool isRegistered() const { return m_registered; }
    [[nodiscard]] const std::string& appKey() const { return m_appKey; }

    void connectWeChat(const std::string& appId, NetworkLibrary library);
    void connectQZone(const std::string& appKey, const std::string& appSecret, NetworkLibrary messages, NetworkLibrary authorization);
    void connectSinaWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    void connectTencentWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri, NetworkLibrary library);
    void connectRenren(const std::string& appId, const std::string& appKey, const std::string& appSecret, NetworkLibrary library);
    void connectQQ(const std::string& qzoneAppKey, NetworkLibrary messages, NetworkLibrary authorization);
    void connectFacebook(const std::string& appKey, const std::string& appSecret);
    void connectTwitter(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri);
    void connectNetEaseWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    void connectSohuWeibo(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri);
    void connectDouban(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    void connectKaiXin(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    void connectInstapaper(const std::string& consumerKey, const std::string& consumerSecret);
    void connectYouDaoNote(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri);
    void connectSohuKan(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    void connectPocket(const std::string& consumerKey, const std::string& redirectUri);
    void connectEvernote(EvernoteService service, const std::string& consumerKey, const std::string& consumerSecret);
    void connectLinkedIn(const std::string& apiKey, const std::string& secretKey, const std::string& redirectUri);

    [[nodiscard]] const std::vector<SharingConnection>& connections() const { return m_connections; }
    [[nodiscard]] const SharingConnection* connection(ShareNetwork network) const;
    // The share sheet's targets, in connection order.
    [[nodiscard]] std::vector<ShareTarget> shareTargets() const;

    // An incoming URL: YES when its scheme belongs to a connected network. WeChat's call-backs go on
    // to the receiver when one is given (it is used during the call only).
    bool handleOpenURL(const URL& url, WeChatReceiver* wxDelegate);
    bool handleOpenURL(const URL& url, const std::string& sourceApplication, const Json& annotation, WeChatReceiver* wxDelegate);

    static std::string libraryName(NetworkLibrary library);

    // Forgets the registration and every connection; for tests.
    void resetForTesting();

private:
    SharingClient() = default;
    void connect(ShareNetwork network, std::vector<std::pair<std::string, std::string>> parameters,
        std::vector<std::string> schemes);

    bool m_registered = false;
    std::string m_appKey;
    std::vector<SharingConnection> m_connections;
};
