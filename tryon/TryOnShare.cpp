/*
 * Builds the post for sharing the try-on picture from the shop's reply, and turns a share outcome
 * into its log line; the link is rebuilt from the settings' shop domain on every call.
 */
#include "tryon/TryOnShare.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"

std::string TryOnShare::link()
{
    return "www." + Settings::shared().shopDomain() + kLinkPath;
}

ShareContent TryOnShare::content(const Json& reply, const Picture& picture)
{
    std::optional<std::string> text;
    // Text is taken only from an object reply with a non-null "content"; any other reply passes
    // none.
    if (reply.is_object())
        if (const auto found = reply.find("content"); found != reply.end() && !found->is_null())
            text = JsonText::describe(*found);
    return ShareContent::build(std::move(text), kDefaultContent, ShareImage::pngImage(picture), kTitle, link(),
        kDescription, ShareMediaType::News);
}

std::optional<std::string> TryOnShare::resultLine(ShareState state, const std::optional<ShareError>& error)
{
    switch (state) {
    case ShareState::Success:
        return std::string(kSuccessLine);
    case ShareState::Fail: {
        // A failure without an error reports a default-constructed ShareError's code and
        // description.
        const ShareError shown = error.value_or(ShareError {});
        return "分享失败,错误码:" + std::to_string(shown.code) + ",错误描述:" + shown.description;
    }
    default:
        return std::nullopt;
    }
}
