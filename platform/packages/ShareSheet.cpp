#include "platform/packages/ShareSheet.h"
#include "platform/foundation/Json.h"

// TODO: the PNG wrapper, the sheet's view and the outbox.

std::shared_ptr<ShareImage> ShareImage::pngImage(const Picture& picture)
{
    return std::make_shared<ShareImage>(picture);
}

ShareImage::ShareImage(Picture picture)
    : m_picture(std::move(picture))
{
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
    m_anchor = view;
    m_arrowDirection = arrowDirection;
}

std::shared_ptr<ShareSheet> ShareSheet::showShareActionSheet(std::shared_ptr<ShareContainer>,
    std::optional<std::vector<ShareNetwork>>, ShareContent content, ShareResultHandler result)
{
    auto sheet = std::make_shared<ShareSheet>();
    sheet->m_targets = SharingClient::shared().shareTargets();
    sheet->m_content = std::move(content);
    sheet->m_result = std::move(result);
    return sheet;
}

std::shared_ptr<ShareSheet> ShareSheet::visibleSheet() { return nullptr; }

void ShareSheet::chooseTarget(ShareTarget target)
{
    if (m_result)
        m_result(target, ShareState::Fail, Json::object(), ShareError { -1, "not built yet" }, true);
}

void ShareSheet::cancel()
{
    if (m_result)
        m_result(ShareTarget::WeChatSession, ShareState::Cancel, Json::object(), std::nullopt, true);
}
