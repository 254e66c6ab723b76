/*
 * Keeps the process-wide sharing registration: an application key and an ordered list of network
 * connections, each holding its named parameters and the URL schemes it is called back under.
 * Every connect method builds those parameters and schemes for one network and passes them to
 * connect. connect lowercases the schemes, drops empty ones and replaces any earlier connection of
 * the same network in place. shareTargets expands that list, in order, into sheet targets, and
 * handleOpenURL walks it in order to claim incoming URLs by scheme.
 */
#include "platform/packages/SharingClient.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercase(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<std::string> SharingConnection::parameter(const std::string& name) const
{
    // Linear search returning the first pair with that name. A name given twice, like the two
    // "library" entries of QZone and QQ, yields only the first value.
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

SharingClient& SharingClient::shared()
{
    // Function-local static built on first use; with the constructor private, this is the only
    // instance.
    static SharingClient client;
    return client;
}

void SharingClient::registerApp(std::string appKey)
{
    m_appKey = std::move(appKey);
    // Registration only records the key; none of the connect methods check it.
    m_registered = true;
}

std::string SharingClient::libraryName(NetworkLibrary library)
{
    switch (library) {
    case NetworkLibrary::WeChat:
        return "wechat";
    case NetworkLibrary::QQMessages:
        return "qq-messages";
    case NetworkLibrary::QQAuthorization:
        return "qq-authorization";
    case NetworkLibrary::TencentWeibo:
        return "tencent-weibo";
    case NetworkLibrary::Renren:
        return "renren";
    }
    // Reached only for a value outside NetworkLibrary; the caller then stores an empty library
    // name.
    return {};
}

void SharingClient::connect(ShareNetwork network, std::vector<std::pair<std::string, std::string>> parameters,
    std::vector<std::string> schemes)
{
    // Schemes are stored lowercase because handleOpenURL lowercases the incoming scheme before
    // comparing.
    for (auto& scheme : schemes)
        scheme = lowercase(scheme);
    // Drops the empty scheme that the connect methods pass when their key is empty, so such a
    // connection claims no URLs.
    std::erase_if(schemes, [](const std::string& scheme) { return scheme.empty(); });
    SharingConnection made { network, std::move(parameters), std::move(schemes) };
    const auto existing = std::find_if(m_connections.begin(), m_connections.end(),
        [&](const SharingConnection& connection) { return connection.network == network; });
    // Replacing in place keeps the network's first position, and so its place in the share sheet,
    // when it is connected again.
    if (existing != m_connections.end())
        *existing = std::move(made);
    else
        m_connections.push_back(std::move(made));
}

// Call-back schemes follow the networks' own conventions where a network's app calls back; networks
// that authorise in a web page return through their redirect address and need none.
void SharingClient::connectWeChat(const std::string& appId, NetworkLibrary library)
{
    // The case-insensitive check avoids doubling the prefix: "WX123" is kept and later lowercased
    // to "wx123", while "123" becomes "wx123".
    const std::string scheme = lowercase(appId).starts_with("wx") ? appId : "wx" + appId;
    // An empty appId passes an empty scheme, which connect then drops.
    connect(ShareNetwork::WeChat, { { "appId", appId }, { "library", libraryName(library) } }, { appId.empty() ? "" : scheme });
}

void SharingClient::connectQZone(const std::string& appKey, const std::string& appSecret, NetworkLibrary messages, NetworkLibrary authorization)
{
    connect(ShareNetwork::QZone,
        { { "appKey", appKey }, { "appSecret", appSecret }, { "library", libraryName(messages) }, { "library", libraryName(authorization) } },
        { appKey.empty() ? "" : "tencent" + appKey });
}

void SharingClient::connectSinaWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri)
{
    // Two schemes for one key, or an empty list when the key is empty.
    connect(ShareNetwork::SinaWeibo, { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri } },
        appKey.empty() ? std::vector<std::string> {} : std::vector<std::string> { "sinaweibosso." + appKey, "wb" + appKey });
}

void SharingClient::connectTencentWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri, NetworkLibrary library)
{
    connect(ShareNetwork::TencentWeibo,
        { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri }, { "library", libraryName(library) } },
        { appKey.empty() ? "" : "tencentweibo" + appKey });
}

void SharingClient::connectRenren(const std::string& appId, const std::string& appKey, const std::string& appSecret, NetworkLibrary library)
{
    connect(ShareNetwork::Renren,
        { { "appId", appId }, { "appKey", appKey }, { "appSecret", appSecret }, { "library", libraryName(library) } },
        { appId.empty() ? "" : "rm" + appId });
}

void SharingClient::connectQQ(const std::string& qzoneAppKey, NetworkLibrary messages, NetworkLibrary authorization)
{
    // The scheme is built the same way as QZone's. With the same key, both connections hold the
    // same scheme, and handleOpenURL gives it to whichever was connected first.
    connect(ShareNetwork::QQ, { { "appKey", qzoneAppKey }, { "library", libraryName(messages) }, { "library", libraryName(authorization) } },
        { qzoneAppKey.empty() ? "" : "tencent" + qzoneAppKey });
}

void SharingClient::connectFacebook(const std::string& appKey, const std::string& appSecret)
{
    connect(ShareNetwork::Facebook, { { "appKey", appKey }, { "appSecret", appSecret } }, { appKey.empty() ? "" : "fb" + appKey });
}

void SharingClient::connectTwitter(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri)
{
    // No schemes, so handleOpenURL never claims a URL for this network; the same holds for the
    // other web-authorised networks below.
    connect(ShareNetwork::Twitter, { { "consumerKey", consumerKey }, { "consumerSecret", consumerSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectNetEaseWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::NetEaseWeibo, { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectSohuWeibo(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::SohuWeibo, { { "consumerKey", consumerKey }, { "consumerSecret", consumerSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectDouban(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::Douban, { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectKaiXin(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::KaiXin, { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectInstapaper(const std::string& consumerKey, const std::string& consumerSecret)
{
    connect(ShareNetwork::Instapaper, { { "consumerKey", consumerKey }, { "consumerSecret", consumerSecret } }, {});
}

void SharingClient::connectYouDaoNote(const std::string& consumerKey, const std::string& consumerSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::YouDaoNote, { { "consumerKey", consumerKey }, { "consumerSecret", consumerSecret }, { "redirectUri", redirectUri } }, {});
}

void SharingClient::connectSohuKan(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri)
{
    connect(ShareNetwork::SohuKan, { { "appKey", appKey }, { "appSecret", appSecret }, { "redirectUri", redirectUri } }, {});
}

// The whole redirect address is lowercased in connect, and an empty one leaves the connection with
// no scheme.
void SharingClient::connectPocket(const std::string& consumerKey, const std::string& redirectUri)
{
    // Pocket's redirect address is itself the scheme it calls back under.
    connect(ShareNetwork::Pocket, { { "consumerKey", consumerKey }, { "redirectUri", redirectUri } }, { redirectUri });
}

void SharingClient::connectEvernote(EvernoteService service, const std::string& consumerKey, const std::string& consumerSecret)
{
    // serviceType is the enumerator's declared number as text, so International is stored as "2".
    connect(ShareNetwork::Evernote,
        { { "serviceType", std::to_string(static_cast<int>(service)) }, { "consumerKey", consumerKey }, { "consumerSecret", consumerSecret } },
        { consumerKey.empty() ? "" : "en-" + consumerKey });
}

void SharingClient::connectLinkedIn(const std::string& apiKey, const std::string& secretKey, const std::string& redirectUri)
{
    connect(ShareNetwork::LinkedIn, { { "apiKey", apiKey }, { "secretKey", secretKey }, { "redirectUri", redirectUri } }, {});
}

const SharingConnection* SharingClient::connection(ShareNetwork network) const
{
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
        [&](const SharingConnection& connection) { return connection.network == network; });
    // Returns nullptr when the network was never connected, which SharingCredentials::problem
    // reports as not connected.
    return found == m_connections.end() ? nullptr : &*found;
}

std::vector<ShareTarget> SharingClient::shareTargets() const
{
    std::vector<ShareTarget> targets;
    for (const auto& connection : m_connections) {
        // Each connection adds its targets at its own position, so the sheet follows connection
        // order; WeChat alone contributes three tiles.
        switch (connection.network) {
        case ShareNetwork::WeChat:
            targets.insert(targets.end(), { ShareTarget::WeChatSession, ShareTarget::WeChatTimeline, ShareTarget::WeChatFavorites });
            break;
        case ShareNetwork::QZone: targets.push_back(ShareTarget::QZone); break;
        case ShareNetwork::SinaWeibo: targets.push_back(ShareTarget::SinaWeibo); break;
        case ShareNetwork::TencentWeibo: targets.push_back(ShareTarget::TencentWeibo); break;
        case ShareNetwork::Renren: targets.push_back(ShareTarget::Renren); break;
        case ShareNetwork::QQ: targets.push_back(ShareTarget::QQ); break;
        case ShareNetwork::Facebook: targets.push_back(ShareTarget::Facebook); break;
        case ShareNetwork::Twitter: targets.push_back(ShareTarget::Twitter); break;
        case ShareNetwork::NetEaseWeibo: targets.push_back(ShareTarget::NetEaseWeibo); break;
        case ShareNetwork::SohuWeibo: targets.push_back(ShareTarget::SohuWeibo); break;
        case ShareNetwork::Douban: targets.push_back(ShareTarget::Douban); break;
        case ShareNetwork::KaiXin: targets.push_back(ShareTarget::KaiXin); break;
        case ShareNetwork::Instapaper: targets.push_back(ShareTarget::Instapaper); break;
        case ShareNetwork::YouDaoNote: targets.push_back(ShareTarget::YouDaoNote); break;
        case ShareNetwork::SohuKan: targets.push_back(ShareTarget::SohuKan); break;
        case ShareNetwork::Pocket: targets.push_back(ShareTarget::Pocket); break;
        case ShareNetwork::Evernote: targets.push_back(ShareTarget::Evernote); break;
        case ShareNetwork::LinkedIn: targets.push_back(ShareTarget::LinkedIn); break;
        }
    }
    return targets;
}

bool SharingClient::handleOpenURL(const URL& url, WeChatReceiver* wxDelegate)
{
    // Lowercased to match the stored schemes, so an incoming "WX123" matches the stored "wx123".
    const std::string scheme = lowercase(url.scheme());
    for (const auto& connection : m_connections) {
        if (std::find(connection.urlSchemes.begin(), connection.urlSchemes.end(), scheme) == connection.urlSchemes.end())
            continue;
        // Only WeChat URLs are forwarded, and only when a receiver is given. Every other match,
        // including a WeChat match without a receiver, is still reported as handled.
        if (connection.network == ShareNetwork::WeChat && wxDelegate)
            wxDelegate->receivedWeChatCallback(url);
        // Stops at the first connection holding the scheme, in connection order.
        return true;
    }
    return false;
}

bool SharingClient::handleOpenURL(const URL& url, const std::string& sourceApplication, const Json& annotation, WeChatReceiver* wxDelegate)
{
    // The source application and annotation do not affect the outcome, so this overload behaves
    // exactly like the shorter one.
    return handleOpenURL(url, wxDelegate);
}

void SharingClient::resetForTesting()
{
    // Clears everything the singleton holds, so each test starts from the state of a fresh
    // process.
    m_registered = false;
    m_appKey.clear();
    m_connections.clear();
}
