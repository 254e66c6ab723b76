/*
 * The about panel binds four tile views and a back action from its layout. On load it outlines
 * each tile, tags it 1 to 4 by its position and gives it a tap recogniser. A tap reads the tapped
 * view's tag and pushes a web page showing that numbered information page; the back action pops
 * the panel.
 */
#include "screens/SetupViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/WebViewController.h"

namespace {

// The tiles' outline: a light grey hairline with rounded corners.
const Color kTileBorderColor = Color::rgb255(213, 213, 213);
constexpr double kTileBorderWidth = 1;
constexpr double kTileCornerRadius = 5;

} // namespace

SetupViewController::SetupViewController()
{
    // The tiles are stored as plain views, with no cast, so any kind of view in the layout works
    // as a tile.
    registerOutlet("btn1", [this](std::shared_ptr<View> view) { m_btn1 = std::move(view); });
    registerOutlet("btn2", [this](std::shared_ptr<View> view) { m_btn2 = std::move(view); });
    registerOutlet("btn3", [this](std::shared_ptr<View> view) { m_btn3 = std::move(view); });
    registerOutlet("btn4", [this](std::shared_ptr<View> view) { m_btn4 = std::move(view); });
    registerAction("backBtn:", [this](Control&) { backBtn(); });
}

std::shared_ptr<SetupViewController> SetupViewController::create()
{
    return std::make_shared<SetupViewController>();
}

void SetupViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    // The recognisers refer to the panel weakly: its view holds them through the tiles.
    std::weak_ptr<SetupViewController> weak = sharedFromThis<SetupViewController>();
    const std::shared_ptr<View> tiles[] = {m_btn1, m_btn2, m_btn3, m_btn4};
    int tag = 1;
    for (const auto& tile : tiles) {
        // The tag counts positions even across missing tiles, so btn3 gets 3 even when btn2 is
        // absent.
        const int tileTag = tag++;
        if (!tile)
            continue;
        // Interaction is enabled so that the tile's tap recogniser can receive touches.
        tile->setUserInteractionEnabled(true);
        tile->setBorderColor(kTileBorderColor);
        tile->setBorderWidth(kTileBorderWidth);
        tile->setCornerRadius(kTileCornerRadius);
        tile->setTag(tileTag);
        tile->addGestureRecognizer(TapGestureRecognizer::create([weak](TapGestureRecognizer& recognizer) {
            if (auto self = weak.lock())
                self->pushWeb(recognizer);
        }));
    }
}

void SetupViewController::pushWeb(TapGestureRecognizer& recognizer)
{
    auto page = WebViewController::create();
    const auto tile = recognizer.view();
    // A recogniser without a view reads as tag 0; any tag outside 1 to 4 leaves the page number
    // unset.
    const int tag = tile ? tile->tag() : 0;
    if (tag >= 1 && tag <= 4)
        page->setNum(tag);
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

void SetupViewController::backBtn()
{
    // The panel pops without animation, unlike the pages it pushes, which are animated.
    if (auto navigation = navigationController())
        navigation->popViewController(false);
}
