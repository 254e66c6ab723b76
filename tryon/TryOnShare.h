#pragma once

#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ShareSheet.h"

// What sharing the try-on picture posts, and the log line each outcome leaves.
class TryOnShare {
public:
    TryOnShare() = delete;

    static constexpr const char* kDefaultContent = "大学生的专属网络配镜中心";
    static constexpr const char* kTitle = "汀溪眼镜";
    static constexpr const char* kDescription = "感谢您分享汀溪眼镜";
    static constexpr const char* kLinkPath = "/direct_url.php";
    static constexpr const char* kSuccessLine = "分享成功";

    // The shop's host with its "www." prefix and the link path, without a scheme.
    [[nodiscard]] static std::string link();

    // The seven fields: the reply's "content" text (none when the reply has no text there), the
    // fixed texts, the picture as PNG, the link and the news media type.
    [[nodiscard]] static ShareContent content(const Json& reply, const Picture& picture);

    // "分享成功" for a post that went out, "分享失败,错误码:<code>,错误描述:<description>" for one that
    // failed; nothing for the other states.
    [[nodiscard]] static std::optional<std::string> resultLine(ShareState state, const std::optional<ShareError>& error);
};
