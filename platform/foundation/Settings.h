#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The program's outside addresses, service keys and identifiers. Nothing of them is compiled in and
// no value is ever written to the log.
//
// Where values come from, each later source winning over the earlier ones:
//   1. resources/settings.json of the bundle (placeholder values);
//   2. the override file named by the environment variable TINGXI_SETTINGS (same form, any subset);
//   3. one environment variable per value: "TINGXI_" + the key in capitals, a '.' read as '_':
//        TINGXI_SHOP_BASE_URL      shop_base_url      the shop server's base address, scheme and host
//                                                     (and port), no trailing slash
//        TINGXI_SHOP_DOMAIN        shop_domain        the shop's bare host, no scheme, no "www."; it may
//                                                     carry a port ("127.0.0.1:8642")
//        TINGXI_FACE_ENDPOINT      face_endpoint      the face-analysis service's base address
//        TINGXI_FACE_KEY           face_key           its API key
//        TINGXI_FACE_SECRET        face_secret        its API secret
//        TINGXI_FACE_REGION        face_region        0 the China endpoint, 1 the US endpoint
//        TINGXI_STORE_IDENTIFIER   store_identifier   the application's store identifier
//        TINGXI_STORE_LOOKUP_URL   store_lookup_url   the store lookup service's base address, scheme
//                                                     and host (and port), no trailing slash; its
//                                                     lookup is the path "/lookup" under it
//        TINGXI_PHOTO_LIBRARY      photo_library      the image picker's photo library: a folder of
//                                                     JPEG and PNG pictures; empty: the sample library
//                                                     under $XDG_DATA_HOME/tingxi/photo-library
//        TINGXI_FACE_CASCADE_FOLDER face_cascade_folder the folder of OpenCV's Haar cascade files;
//                                                     empty: the one opencv-data installs
//        TINGXI_SHARING_<NAME>     sharing.<name>     the sharing client's values, by name:
//          app_key, wechat_app_id, qzone_app_key, qzone_app_secret, sina_weibo_app_key,
//          sina_weibo_app_secret, tencent_weibo_app_key, tencent_weibo_app_secret, renren_app_id,
//          renren_app_key, renren_app_secret, facebook_app_key, facebook_app_secret,
//          twitter_consumer_key, twitter_consumer_secret, netease_weibo_app_key,
//          netease_weibo_app_secret, sohu_weibo_consumer_key, sohu_weibo_consumer_secret,
//          douban_app_key, douban_app_secret, kaixin_app_key, kaixin_app_secret,
//          instapaper_consumer_key, instapaper_consumer_secret, youdao_note_consumer_key,
//          youdao_note_consumer_secret, sohu_kan_app_key, sohu_kan_app_secret, pocket_consumer_key,
//          evernote_consumer_key, evernote_consumer_secret, linkedin_api_key, linkedin_secret_key,
//          and the redirect addresses redirect_a (vendor site, www, no trailing slash), redirect_b
//          (the same with a trailing slash), redirect_c (no www, no trailing slash),
//          douban_redirect, pocket_redirect;
//        TINGXI_MAX_REPLY_BYTES    max_reply_bytes    the largest reply body taken from a server (JSON,
//                                                     pages), counted after unpacking; default 8 MiB
//        TINGXI_MAX_PICTURE_BYTES  max_picture_bytes  the same for a downloaded picture; default 32 MiB
//        (a limit that is no whole number from 1 KiB to 1 GiB falls back to its default)
//   4. setOverride() (tests).
// Safe from any thread.
class Settings {
public:
    static Settings& shared();

    [[nodiscard]] std::string shopBaseURL() const;
    [[nodiscard]] std::string shopDomain() const;
    [[nodiscard]] std::string faceApiEndpoint() const;
    [[nodiscard]] std::string faceApiKey() const;
    [[nodiscard]] std::string faceApiSecret() const;
    [[nodiscard]] int faceApiRegion() const;
    [[nodiscard]] std::string storeIdentifier() const;
    [[nodiscard]] std::string storeLookupURL() const;
    // The photo library folder; empty when not set.
    [[nodiscard]] std::string photoLibrary() const;
    // The face cascades' folder; empty when not set.
    [[nodiscard]] std::string faceCascadeFolder() const;
    // Limits on an answer's body, in bytes after any content decoding.
    static constexpr std::size_t kDefaultMaxReplyBytes = std::size_t { 8 } << 20;
    static constexpr std::size_t kDefaultMaxPictureBytes = std::size_t { 32 } << 20;
    [[nodiscard]] std::size_t maxReplyBytes() const;
    [[nodiscard]] std::size_t maxPictureBytes() const;
    // A value of the sharing client, by its name above ("wechat_app_id"); empty when unknown.
    [[nodiscard]] std::string sharingValue(std::string_view name) const;

    // Any value by its key ("shop_domain", "sharing.app_key"); empty when unknown.
    [[nodiscard]] std::string value(std::string_view key) const;
    // The environment variable that overrides `key`.
    [[nodiscard]] static std::string environmentName(std::string_view key);

    // Reads the files and the environment again; the overrides stay.
    void reload();
    void setOverride(const std::string& key, const std::string& value);
    void clearOverrides();

private:
    Settings();
    void load();

    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_values;
    std::map<std::string, std::string, std::less<>> m_overrides;
};
