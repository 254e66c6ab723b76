/*
 * Builds the share sheet's popover content: a grid of tiles, kColumns per row in target order,
 * with a hairline and a full-width cancel row beneath. preferredContentSize and loadView both use
 * rowCount, so the popover's size and the laid-out views agree. Taps reach the owner only through
 * the choose and cancel handlers. These are looked up at tap time, so they may be set before or
 * after the view loads. viewDidDisappear reports every exit through the disappear handler.
 */
#include "platform/packages/ShareSheetViewController.h"

#include "platform/packages/ShareTargetInfo.h"
#include "platform/ui/Button.h"

namespace {
const Color kSheetColor = Color::white(0.97);
const Color kTileColor = Color::whiteColor();
const Color kLineColor = Color::white(0.8);
const Color kNameColor = Color::white(0.2);
const Color kCancelColor = Color::rgb(0, 0.48, 1);
constexpr double kTileInset = 4;
}

ShareSheetViewController::ShareSheetViewController(std::vector<ShareTarget> targets)
    : m_targets(std::move(targets))
{
}

std::shared_ptr<ShareSheetViewController> ShareSheetViewController::create(std::vector<ShareTarget> targets)
{
    return std::make_shared<ShareSheetViewController>(std::move(targets));
}

int ShareSheetViewController::rowCount() const
{
    // Ceiling division: 5 targets over 4 columns gives (5 + 3) / 4 = 2 rows, and no targets gives
    // 0 rows, leaving only the cancel row.
    return (static_cast<int>(m_targets.size()) + kColumns - 1) / kColumns;
}

Size ShareSheetViewController::preferredContentSize() const
{
    // With 5 targets the popover is 4 × 88 = 352 wide and 2 × 56 + 44 = 156 tall.
    return {kColumns * kTileWidth, rowCount() * kTileHeight + kCancelRowHeight};
}

void ShareSheetViewController::loadView()
{
    const Size size = preferredContentSize();
    auto root = View::create(Rect {{0, 0}, size});
    root->setBackgroundColor(kSheetColor);

    // Handlers hold the controller weakly because it owns the buttons that own the handlers, so a
    // strong capture would keep it alive through its own views.
    auto self = [weakSelf = weakFromThis<ShareSheetViewController>()] { return weakSelf.lock(); };
    // Cleared so that loading the view again replaces the tiles rather than adding to them.
    m_targetButtons.clear();
    for (std::size_t index = 0; index < m_targets.size(); ++index) {
        const ShareTarget target = m_targets[index];
        // Tiles are placed row by row: index 5 lands in column 1, row 1, at (88, 56), and the
        // inset then gives the tile the rect (92, 60, 80, 48).
        const double x = static_cast<double>(index % kColumns) * kTileWidth;
        const double y = static_cast<double>(index / kColumns) * kTileHeight;
        auto tile = Button::create(Rect::make(x + kTileInset, y + kTileInset, kTileWidth - 2 * kTileInset,
            kTileHeight - 2 * kTileInset));
        tile->setTitle(ShareTargetInfo::of(target).displayName, ControlState::Normal);
        tile->setTitleColor(kNameColor, ControlState::Normal);
        tile->setTitleColor(kNameColor.withAlpha(0.4), ControlState::Highlighted);
        tile->titleLabel()->setFont(Font::systemFont(13));
        tile->setBackgroundColor(kTileColor);
        tile->setCornerRadius(6);
        tile->setBorderColor(kLineColor);
        tile->setBorderWidth(0.5);
        tile->addTarget(
            [self, target](Control&) {
                // A copy: the handler may end the sheet and drop the handlers while it runs.
                if (auto controller = self(); controller && controller->m_choose) {
                    const auto choose = controller->m_choose;
                    choose(target);
                }
            },
            ControlEvent::TouchUpInside);
        root->addSubview(tile);
        m_targetButtons.push_back(tile);
    }

    const double top = rowCount() * kTileHeight;
    auto line = View::create(Rect::make(0, top, size.width, 0.5));
    line->setBackgroundColor(kLineColor);
    root->addSubview(line);
    // The button starts under the 0.5-point line and is 0.5 shorter, so line and button together
    // fill exactly kCancelRowHeight.
    m_cancelButton = Button::create(Rect::make(0, top + 0.5, size.width, kCancelRowHeight - 0.5));
    m_cancelButton->setTitle("取消", ControlState::Normal);
    m_cancelButton->setTitleColor(kCancelColor, ControlState::Normal);
    m_cancelButton->setTitleColor(kCancelColor.withAlpha(0.4), ControlState::Highlighted);
    m_cancelButton->titleLabel()->setFont(Font::boldSystemFont(17));
    m_cancelButton->addTarget(
        [self](Control&) {
            if (auto controller = self(); controller && controller->m_cancel) {
                // Copied for the same reason as the choose handler above.
                const auto cancel = controller->m_cancel;
                cancel();
            }
        },
        ControlEvent::TouchUpInside);
    root->addSubview(m_cancelButton);
    setView(root);
}

void ShareSheetViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // The handler is copied before the call, so it still runs even if it clears or replaces
    // itself; an empty handler is skipped.
    if (const auto disappear = m_disappear)
        disappear();
}
