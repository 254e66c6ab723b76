/*
 * Shows a popover of share targets and reports each share through a result handler. The newest
 * sheet is registered weakly as the current one, and it keeps itself alive through
 * `m_selfWhileShown` until `end()`. `end()` runs once per sheet: it dismisses the popover, drops
 * the self-hold and hands over the handler. A chosen target then fails at once on bad credentials,
 * or reports Begin and writes the post to the outbox on a global queue. The outcome is reported
 * back on the main thread. Pictures are PNG-encoded lazily, once, on whichever thread first needs
 * the bytes.
 */
#include "platform/packages/ShareSheet.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/packages/ShareOutbox.h"
#include "platform/packages/ShareSheetViewController.h"
#include "platform/packages/ShareTargetInfo.h"
#include "platform/packages/SharingCredentials.h"
#include "platform/ui/Application.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace {

// The sheet on screen. Weak: a sheet lives by its own hold while it is up.
std::weak_ptr<ShareSheet>& currentSheet()
{
    // A weak pointer, so this registration alone never keeps an ended sheet alive.
    static std::weak_ptr<ShareSheet> sheet;
    return sheet;
}

} // namespace

std::shared_ptr<ShareImage> ShareImage::pngImage(const Picture& picture)
{
    return std::make_shared<ShareImage>(picture);
}

ShareImage::ShareImage(Picture picture)
    : m_picture(std::move(picture))
{
}

const std::string& ShareImage::pngBytes() const
{
    // Concurrent first callers wait for a single encode; later calls return the cached bytes.
    std::call_once(m_encoded, [this] { m_png = m_picture.encodePNG(); });
    return m_png;
}

ShareContent ShareContent::build(std::optional<std::string> content, std::string defaultContent,
    std::shared_ptr<ShareImage> image, std::string title, std::string url, std::string description,
    ShareMediaType mediaType)
{
    return ShareContent { std::move(content), std::move(defaultContent), std::move(image), std::move(title),
        std::move(url), std::move(description), mediaType };
}

std::shared_ptr<ShareContainer> ShareContainer::container() { return std::make_shared<ShareContainer>(); }

void ShareContainer::setIPadContainerWithView(std::shared_ptr<View> view, PopoverArrowDirection arrowDirection)
{
    // Kept weak: if the view is gone by presentation, `anchorView()` is null and the sheet centres
    // in the key window.
    m_anchor = view;
    m_arrowDirection = arrowDirection;
}

std::shared_ptr<ShareSheet> ShareSheet::showShareActionSheet(std::shared_ptr<ShareContainer> container,
    std::optional<std::vector<ShareNetwork>> networks, ShareContent content, ShareResultHandler result)
{
    // One sheet at a time: a newer one cancels the one that is up.
    if (auto previous = visibleSheet())
        previous->cancel();

    auto sheet = std::make_shared<ShareSheet>();
    sheet->m_targets = SharingClient::shared().shareTargets();
    // A missing or empty list keeps every target. Otherwise a target stays only if its network is
    // listed: with {A}, the targets of B are removed.
    if (networks && !networks->empty()) {
        std::erase_if(sheet->m_targets, [&](ShareTarget target) {
            return std::find(networks->begin(), networks->end(), ShareTargetInfo::of(target).network) == networks->end();
        });
    }
    sheet->m_content = std::move(content);
    sheet->m_result = std::move(result);
    // This self-hold is what keeps the sheet alive while shown; `end()` releases it.
    sheet->m_selfWhileShown = sheet;
    currentSheet() = sheet;
    sheet->present(container);
    return sheet;
}

void ShareSheet::present(const std::shared_ptr<ShareContainer>& container)
{
    m_viewController = ShareSheetViewController::create(m_targets);
    // The view controller is owned by the sheet, so its handlers capture the sheet weakly to avoid
    // a cycle.
    std::weak_ptr<ShareSheet> weakSelf = weak_from_this();
    m_viewController->setChooseHandler([weakSelf](ShareTarget target) {
        if (auto self = weakSelf.lock())
            self->chooseTarget(target);
    });
    m_viewController->setCancelHandler([weakSelf] {
        if (auto self = weakSelf.lock())
            self->cancel();
    });
    // A tap outside the popover takes it away without a choice: that is a cancel.
    m_viewController->setDisappearHandler([weakSelf] {
        // Dismissal from `end()` can also land here; `cancel()` then sees `m_ended` and does
        // nothing.
        if (auto self = weakSelf.lock())
            self->cancel();
    });

    m_popover = PopoverController::create(m_viewController);
    m_popover->setPopoverContentSize(m_viewController->preferredContentSize());
    if (auto anchor = container ? container->anchorView() : nullptr) {
        // The anchor's bounds are in its own coordinates, which is why the anchor itself is passed
        // as the view.
        m_popover->presentFromRect(anchor->bounds(), anchor, container->arrowDirection(), true);
        return;
    }
    // Without an anchor the sheet comes up in the middle of the key window.
    if (auto window = Application::shared().keyWindow()) {
        const Point middle = window->bounds().center();
        // A zero-size rect at the window's centre gives the popover a point to come from.
        m_popover->presentFromRect(Rect {middle, {0, 0}}, window, PopoverArrowDirection::Any, true);
        return;
    }
    // Nothing is shown, yet the sheet stays registered and alive until cancelled or replaced.
    Log::write("share sheet opened without a window");
}

std::shared_ptr<ShareSheet> ShareSheet::visibleSheet()
{
    auto sheet = currentSheet().lock();
    // A sheet that has ended can still be alive through a caller's pointer; it no longer counts as
    // visible.
    return sheet && !sheet->m_ended ? sheet : nullptr;
}

ShareResultHandler ShareSheet::end()
{
    m_ended = true;
    // Clears the registration only if it still points at this sheet, leaving a newer sheet's entry
    // alone.
    if (currentSheet().lock().get() == this)
        currentSheet().reset();
    // Keep this sheet alive to the end of the caller's call, whatever the popover's going lets go.
    auto self = std::move(m_selfWhileShown);
    if (m_popover)
        m_popover->dismissPopoverAnimated(true);
    m_popover.reset();
    // Moving out leaves `m_result` empty, so no later path can report a second time.
    return std::move(m_result);
}

Json ShareSheet::postFields(const ShareContent& content, ShareTarget target)
{
    Json post = Json::object();
    // Null rather than an empty string marks content that was never given.
    post["content"] = content.content ? Json(*content.content) : Json(nullptr);
    post["defaultContent"] = content.defaultContent;
    post["title"] = content.title;
    post["url"] = content.url;
    post["description"] = content.description;
    post["mediaType"] = static_cast<int>(content.mediaType);
    post["networkName"] = ShareTargetInfo::of(target).displayName;
    // Names the picture file only when there is an image, matching whether `write` receives PNG
    // bytes.
    post["picture"] = content.image ? Json(ShareOutbox::kPictureFileName) : Json(nullptr);
    return post;
}

void ShareSheet::chooseTarget(ShareTarget target)
{
    if (m_ended)
        return;
    // `end()` drops the self-hold, which may be the last owner; this keeps the sheet alive through
    // the method.
    auto keepAlive = weak_from_this().lock();
    // Ending comes before the credential check, so a failed choice still ends the sheet.
    const ShareResultHandler result = end();
    const ShareTargetInfo info = ShareTargetInfo::of(target);
    if (auto problem = SharingCredentials::problem(SharingClient::shared().connection(info.network), info.displayName)) {
        // A credential problem reports Fail as the end, without a Begin first.
        if (result)
            result(target, ShareState::Fail, Json::object(), problem, true);
        return;
    }
    if (result)
        result(target, ShareState::Begin, Json::object(), std::nullopt, false);

    // Encoding and syncing a large picture takes a while: off the main thread. The handler goes
    // back to the main thread with the outcome; nothing of the sheet is needed any more.
    Dispatch::toGlobal([post = postFields(m_content, target), image = m_content.image, identifier = info.identifier,
                           root = ShareOutbox::defaultRoot(), result, target]() mutable {
        ShareOutbox::Result written;
        try {
            // The first call to `pngBytes` encodes on this worker thread. The view stays valid
            // because the lambda holds `image`.
            const std::optional<std::string_view> png = image ? std::optional<std::string_view>(image->pngBytes()) : std::nullopt;
            // The target's identifier becomes the outbox folder name. `write` refuses anything but
            // a plain [a-z0-9-] name, and that refusal becomes a Fail.
            written = ShareOutbox(root).write(identifier, std::move(post), png, std::chrono::system_clock::now());
        } catch (const std::exception& error) {
            // An exception thrown while encoding or writing becomes a Fail instead of escaping the
            // worker.
            written.error = error.what();
        }
        if (!written.folder)
            Log::write("share: the post was not written: " + written.error);
        Dispatch::toMain([result = std::move(result), written = std::move(written), target] {
            if (!result)
                return;
            if (written.folder) {
                // On success the status information carries the post's folder path under "post".
                result(target, ShareState::Success, Json {{"post", written.folder->string()}}, std::nullopt, true);
                return;
            }
            result(target, ShareState::Fail, Json::object(),
                ShareError {ShareError::kOutboxWriteFailed, "the post could not be written: " + written.error}, true);
        });
    });
}

void ShareSheet::cancel()
{
    if (m_ended)
        return;
    auto keepAlive = weak_from_this().lock();
    const ShareResultHandler result = end();
    if (result)
        result(m_targets.empty() ? ShareTarget::WeChatSession : m_targets.front(), ShareState::Cancel, Json::object(),
            std::nullopt, true);
}
