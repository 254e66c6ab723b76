#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/SharingClient.h"
#include "platform/ui/Popover.h"

class View;

// A picture handed to the sharing client, kept as PNG.
class ShareImage {
public:
    // Encodes `picture` as PNG once.
    static std::shared_ptr<ShareImage> pngImage(const Picture& picture);
    explicit ShareImage(Picture picture);
    [[nodiscard]] const Picture& picture() const { return m_picture; }
    [[nodiscard]] const std::string& pngBytes() const { return m_png; }

private:
    Picture m_picture;
    std::string m_png;
};

// The sharing client's media type codes.
enum class ShareMediaType { Text = 0, News = 1, Image = 2 };

// What one share posts.
struct ShareContent {
    std::optional<std::string> content;
    std::string defaultContent;
    std::shared_ptr<ShareImage> image;
    std::string title;
    std::string url;
    std::string description;
    ShareMediaType mediaType = ShareMediaType::News;

    // The sharing client's content builder: the seven fields in this order.
    static ShareContent build(std::optional<std::string> content, std::string defaultContent,
        std::shared_ptr<ShareImage> image, std::string title, std::string url, std::string description,
        ShareMediaType mediaType);
};

// Where the share sheet shows up on a tablet: a popover anchored at a view.
class ShareContainer {
public:
    static std::shared_ptr<ShareContainer> container();
    void setIPadContainerWithView(std::shared_ptr<View> view, PopoverArrowDirection arrowDirection);
    [[nodiscard]] std::shared_ptr<View> anchorView() const { return m_anchor.lock(); }
    [[nodiscard]] PopoverArrowDirection arrowDirection() const { return m_arrowDirection; }

private:
    std::weak_ptr<View> m_anchor;
    PopoverArrowDirection m_arrowDirection = PopoverArrowDirection::Any;
};

// The states a share passes through (the numbers are the sharing client's).
enum class ShareState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// A share's error: a numeric code and a description.
struct ShareError {
    int code = 0;
    std::string description;
};

// What the result callback receives: network, state, the network's status information, an error
// (on failure) and whether the share has ended.
using ShareResultHandler = std::function<void(ShareTarget target, ShareState state, const Json& statusInfo,
    const std::optional<ShareError>& error, bool end)>;

// The share sheet: lists every target of the networks connected to SharingClient::shared(), in
// connection order, in a popover at the container's anchor. Choosing a target writes the post to
// the outbox ($XDG_DATA_HOME/tingxi/outbox/<network>/<time>/ with post.json and picture.png, made
// under a temporary name and renamed); a target whose credentials are missing or placeholders
// reports Fail with a code and description instead; cancelling reports Cancel.
class ShareSheet {
public:
    // `networks` empty: every connected network. Returns the sheet, which stays alive while shown.
    static std::shared_ptr<ShareSheet> showShareActionSheet(std::shared_ptr<ShareContainer> container,
        std::optional<std::vector<ShareNetwork>> networks, ShareContent content, ShareResultHandler result);

    // The sheet currently shown, if any (for tests and the desktop).
    [[nodiscard]] static std::shared_ptr<ShareSheet> visibleSheet();
    [[nodiscard]] const std::vector<ShareTarget>& targets() const { return m_targets; }
    [[nodiscard]] const ShareContent& content() const { return m_content; }
    // What a tap on a target row or on cancel does.
    void chooseTarget(ShareTarget target);
    void cancel();

private:
    std::vector<ShareTarget> m_targets;
    ShareContent m_content;
    ShareResultHandler m_result;
};
