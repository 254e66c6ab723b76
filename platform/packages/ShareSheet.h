#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/SharingClient.h"
#include "platform/ui/Popover.h"

class ShareSheetViewController;
class View;

// A picture handed to the sharing client, kept as PNG.
class ShareImage {
public:
    // Encodes `picture` as PNG once.
    static std::shared_ptr<ShareImage> pngImage(const Picture& picture);
    explicit ShareImage(Picture picture);
    [[nodiscard]] const Picture& picture() const { return m_picture; }
    // Encoded on first use, once, from any thread: a post is written off the main thread, so the
    // encoding need not hold up the screen.
    [[nodiscard]] const std::string& pngBytes() const;

private:
    Picture m_picture;
    mutable std::once_flag m_encoded;
    mutable std::string m_png;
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
    // The codes this client reports.
    static constexpr int kNotConnected = 1001;          // the network was never connected
    static constexpr int kMissingCredentials = 1002;    // a key, secret or id is empty
    static constexpr int kPlaceholderCredentials = 1003; // a key, secret or id is still a placeholder
    static constexpr int kOutboxWriteFailed = 1004;     // the post could not be written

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
//
// Each sheet ends once, with the first of: a target chosen, cancel, a tap outside its popover
// (which cancels), or a newer sheet (which cancels this one). Reports come on the main thread: a
// chosen target gets Begin at once and Success (with the post's folder as "post" in the status
// information) or Fail once the post is written, off the main thread; the others come at once.
class ShareSheet : public std::enable_shared_from_this<ShareSheet> {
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

    [[nodiscard]] bool hasEnded() const { return m_ended; }
    // The popover while the sheet is up, and what it shows.
    [[nodiscard]] std::shared_ptr<PopoverController> popover() const { return m_popover; }
    [[nodiscard]] std::shared_ptr<ShareSheetViewController> sheetViewController() const { return m_viewController; }

    // The post's fields as post.json holds them (without "network" and "time", which the outbox adds).
    [[nodiscard]] static Json postFields(const ShareContent& content, ShareTarget target);

private:
    void present(const std::shared_ptr<ShareContainer>& container);
    // Takes the sheet off screen and out of reach; hands over the result handler.
    ShareResultHandler end();

    std::vector<ShareTarget> m_targets;
    ShareContent m_content;
    ShareResultHandler m_result;
    bool m_ended = false;
    std::shared_ptr<ShareSheetViewController> m_viewController;
    std::shared_ptr<PopoverController> m_popover;
    std::shared_ptr<ShareSheet> m_selfWhileShown;
};
