/*
 * Finds and downloads a frame's pictures through the shop server and caches their bytes. A lookup
 * asks get_small_glass.php for a reply naming the picture's path. The download fetches that path,
 * decodes it and only then stores the bytes under the key, so cached reads only bytes that once
 * decoded. The frame picture always pays a lookup, while a stored temple picture skips it. When no
 * temple picture is stored, fittingPictures therefore looks the same name up twice.
 */
#include "tryon/FramePictureSource.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "services/SmallGlassEntity.h"

namespace {

// The "+" goes this many bytes before the path's end, so it lands just before a dot and
// three-letter extension.
constexpr std::size_t kTempleMarkOffset = 4;

void logFailure(const std::string& what, const std::string& why)
{
    Log::write("FramePictureSource: " + what + " failed: " + why);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

FramePictureSource::FramePictureSource(std::string shopRoot, UserDefaults& store, double lookupTimeoutSeconds)
    : m_shopRoot(std::move(shopRoot))
    , m_store(store)
    , m_lookupTimeout(lookupTimeoutSeconds)
{
}

FramePictureSource FramePictureSource::standard()
{
    return FramePictureSource(Settings::shared().shopBaseURL() + "/", UserDefaults::standard());
}

FramePictureSource::FramePicture FramePictureSource::framePicture(const std::string& pictureName) const
{
    // The store is read before the lookup, but its picture is used only if the lookup then
    // succeeds.
    std::optional<Picture> stored = cached(pictureName);
    const std::optional<Json> reply = lookUp(pictureName);
    FramePicture result;
    if (!reply)
        return result;
    // The record comes from any JSON object reply, even one without a picture path.
    result.entity = SmallGlassEntity::create(*reply);
    // A lookup that names no picture has failed, and a failed lookup gives no picture, stored or not.
    const auto path = framePath(*reply);
    if (!path) {
        logFailure("the lookup of " + quoted(pictureName), "the reply names no url_small_glass");
        return result;
    }
    if (stored)
        result.picture = std::move(stored);
    else
        result.picture = download(*path, pictureName);
    return result;
}

FramePictureSource::FittingPictures FramePictureSource::fittingPictures(const std::string& pictureName) const
{
    FittingPictures pictures;
    pictures.frame = framePicture(pictureName);
    pictures.temple = templePicture(pictureName);
    return pictures;
}

std::optional<Picture> FramePictureSource::templePicture(const std::string& pictureName) const
{
    const std::string key = pictureName + kTempleKeySuffix;
    // The temple is stored under the name plus "Tui", so "abc" is kept under "abcTui".
    if (auto stored = cached(key))
        return stored;
    const std::optional<Json> reply = lookUp(pictureName);
    if (!reply)
        return std::nullopt;
    const auto path = framePath(*reply);
    if (!path) {
        logFailure("the temple lookup of " + quoted(pictureName), "the reply names no url_small_glass");
        return std::nullopt;
    }
    const auto temple = templePath(*path);
    if (!temple) {
        logFailure("the temple lookup of " + quoted(pictureName), "the frame path is too short for a temple path");
        return std::nullopt;
    }
    return download(*temple, key);
}

std::optional<std::string> FramePictureSource::templePath(const std::string& framePath)
{
    if (framePath.size() < kTempleMarkOffset)
        return std::nullopt;
    std::string path = framePath;
    // "x.jpg" has five bytes, so "+" goes in at byte 1, giving "x+.jpg"; a four-byte path gets it
    // at the front.
    path.insert(path.size() - kTempleMarkOffset, "+");
    return path;
}

std::string FramePictureSource::lookupURL(const std::string& pictureName) const
{
    return URLEscaping::escapeWholeURL(m_shopRoot + "get_small_glass.php?url=" + URLEscaping::escapeQueryValue(pictureName));
}

std::optional<Json> FramePictureSource::lookUp(const std::string& pictureName) const
{
    URLRequest request(URL::fromString(lookupURL(pictureName)), m_lookupTimeout);
    const URLResult result = URLSession::shared().sendSynchronous(request);
    if (result.error) {
        logFailure("the lookup of " + quoted(pictureName), result.error->description);
        return std::nullopt;
    }
    // Fragments are allowed in the parse, so a bare number or text parses too and is then turned
    // away by the object check.
    auto reply = JsonText::parse(result.body, JsonText::Fragments::Allowed);
    if (!reply || !reply->is_object()) {
        logFailure("the lookup of " + quoted(pictureName), "the reply is not a JSON object");
        return std::nullopt;
    }
    return reply;
}

std::optional<std::string> FramePictureSource::framePath(const Json& reply)
{
    const auto found = reply.find("url_small_glass");
    // A null path counts as absent; any other value, a number too, becomes its text form.
    if (found == reply.end() || found->is_null())
        return std::nullopt;
    return JsonText::describe(*found);
}

std::optional<Picture> FramePictureSource::download(const std::string& path, const std::string& key) const
{
    URLRequest request(URL::fromString(URLEscaping::escapeWholeURL(m_shopRoot + path)));
    // Bounds how many body bytes the download accepts by the settings' limit.
    request.setMaximumBodySize(Settings::shared().maxPictureBytes());
    const URLResult result = URLSession::shared().sendSynchronous(request);
    if (result.error) {
        logFailure("the download of " + quoted(path) + " for " + quoted(key), result.error->description);
        return std::nullopt;
    }
    auto picture = Picture::decode(result.body);
    if (!picture) {
        logFailure("the download of " + quoted(path) + " for " + quoted(key), "the answer is no picture; nothing is kept");
        return std::nullopt;
    }
    // Stored only after a successful decode, then flushed to the store.
    m_store.setData(result.body, key);
    m_store.synchronize();
    return picture;
}

std::optional<Picture> FramePictureSource::cached(const std::string& key) const
{
    const auto bytes = m_store.dataForKey(key);
    if (!bytes)
        return std::nullopt;
    // Stored bytes that no longer decode give none, which the callers treat as not cached, so they
    // download again.
    return Picture::decode(*bytes);
}
