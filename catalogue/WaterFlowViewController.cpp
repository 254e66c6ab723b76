/*
 * Shows one star's photographs as a grid of rows. Loading asks the server for the image list by
 * m_manName, makes one placeholder view per entry and redraws, then downloads each picture. Each
 * arrival resizes its view, swaps the picture in with a fade out and back in, and relays out the
 * visible rows. Row heights come from the wall's own random generator. A tap on a photograph hands
 * it to the PhotoReceiver at index 1 of the navigation stack and pops back to it.
 */
#include "catalogue/WaterFlowViewController.h"

#include <cstdint>
#include <cstdio>

#include "catalogue/BackButtonBuilder.h"
#include "catalogue/PhotoReceiver.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "services/LogicManager.h"

namespace {

// The log's text form of a view: its class, address and frame.
std::string describeView(const std::shared_ptr<View>& view)
{
    if (!view)
        return "(null)";
    // Numbers go through Json, so they print the way JsonText prints them.
    const auto number = [](double value) { return JsonText::describe(Json(value)); };
    const Rect frame = view->frame();
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(view.get()));
    // Only two kinds are told apart: ImageView, and View for anything else.
    const char* kind = std::dynamic_pointer_cast<ImageView>(view) ? "ImageView" : "View";
    return "<" + std::string(kind) + ": " + address + "; frame = (" + number(frame.origin.x) + " "
        + number(frame.origin.y) + "; " + number(frame.size.width) + " " + number(frame.size.height) + ")>";
}

}

WaterFlowViewController::WaterFlowViewController()
    : m_random(std::random_device {}())
{
}

std::shared_ptr<WaterFlowViewController> WaterFlowViewController::create()
{
    return std::make_shared<WaterFlowViewController>();
}

std::shared_ptr<WaterFlowViewController> WaterFlowViewController::self()
{
    return sharedFromThis<WaterFlowViewController>();
}

void WaterFlowViewController::viewDidLoad()
{
    PhotoGridViewController::viewDidLoad();
    goToBack();
    auto me = self();
    setDelegate(std::weak_ptr<PhotoGridDelegate>(me));
    // The grid is the wall's own; its callback must not keep the wall alive.
    std::weak_ptr<WaterFlowViewController> weak = me;
    // The tap callback captures the wall weakly and does nothing once it is gone.
    setSingleTapCallback([weak](std::shared_ptr<View> view, int index) {
        if (auto wall = weak.lock())
            wall->photoTapped(view, index);
    });
    // Runs last, after the delegate and tap callback are in place.
    demoAsyncDataLoading();
}

bool WaterFlowViewController::shouldAutorotate() const
{
    (void)PhotoGridViewController::shouldAutorotate();
    return true;
}

void WaterFlowViewController::demoAsyncDataLoading()
{
    // The overlay shows without animation until either callback below hides it.
    ProgressOverlay::showOn(view(), false);
    m_items = {};

    // Both callbacks keep the wall alive until they have run.
    auto me = self();
    LogicManager::getSingleton()->getStarsManager()->getPhotolistWithKName(
        m_manName,
        [me](const Json& reply) {
            me->takeReply(reply);
            ProgressOverlay::hideOn(*me->view(), false);
        },
        [me] { ProgressOverlay::hideOn(*me->view(), false); });
}

void WaterFlowViewController::takeReply(const Json& reply)
{
    if (!reply.is_object())
        return;
    const auto found = reply.find("image_list");
    if (found == reply.end() || !found->is_array())
        return;
    const Json& list = *found;

    const auto placeholder = Picture::named(kPlaceholderName);
    std::vector<std::shared_ptr<ImageView>> items;
    items.reserve(list.size());
    // One view per entry whatever its type, so view i always stands for server entry i.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto view = ImageView::create(Rect::make(0, 0, kPlaceholderSide, kPlaceholderSide));
        view->setPicture(placeholder);
        // A row gives each photograph a size of its own choosing: the photograph keeps its
        // proportions, filling its view and cut at the view's edges.
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        items.push_back(std::move(view));
    }
    // m_items is set and the grid redrawn before any download starts, so the placeholders show at
    // once.
    m_items = items;
    reloadData();

    auto me = self();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The address is taken exactly as the server wrote it; anything that is not one leaves
        // the placeholder.
        const std::string text = list[i].is_string() ? list[i].get<std::string>() : std::string();
        auto view = items[i];
        // Each callback captures its own view, so pictures may arrive in any order; a failed
        // download leaves the placeholder.
        ImageDownloader::shared().downloadImage(URL::fromString(text), LowPriority, {},
            [me, view](std::optional<Picture> picture, std::optional<URLError>, ImageCacheKind, bool) {
                if (picture)
                    me->photoArrived(view, *picture);
            });
    }
}

void WaterFlowViewController::photoArrived(const std::shared_ptr<ImageView>& view, const Picture& picture)
{
    const Size size = picture.size();
    // The view takes the picture's own size, at origin 0, before the picture is swapped in.
    view->setFrame(Rect::make(0, 0, size.width, size.height));
    // The picture goes in from the run loop, after this callback has returned.
    auto me = self();
    Dispatch::afterOnMain(0, [me, view, picture] { me->animateUpdate(view, picture); });
}

void WaterFlowViewController::animateUpdate(const std::shared_ptr<ImageView>& view, const Picture& picture)
{
    if (!view)
        return;
    auto me = self();
    // Fades out, swaps in the picture, fades back in, and only then relays out the visible rows.
    View::animate(
        kFadeDuration, [view] { view->setAlpha(0); },
        [me, view, picture](bool) {
            view->setPicture(picture);
            View::animate(
                kFadeDuration, [view] { view->setAlpha(1); },
                [me](bool) {
                    // Each visible row is relaid out with animation so it fits the new picture's
                    // size.
                    for (const auto& row : me->visibleRows())
                        me->relayoutRow(row, true);
                });
        });
}

void WaterFlowViewController::animateReload()
{
    // Clears the items, then asks the server again from the start.
    m_items = {};
    demoAsyncDataLoading();
}

void WaterFlowViewController::photoTapped(const std::shared_ptr<View>& view, int index)
{
    char line[64];
    std::snprintf(line, sizeof line, ", at %d", index);
    Log::write("Double tap on " + describeView(view) + line);

    // A tap between or below the photographs hits none: there is nothing to hand back.
    const auto imageView = std::dynamic_pointer_cast<ImageView>(view);
    if (!imageView || index < 0 || !imageView->picture())
        return;
    const auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() < 2)
        return;
    // Index 1 is fixed; with fewer than two controllers on the stack the tap does nothing.
    const auto target = navigation->viewControllers()[1];
    auto receiver = std::dynamic_pointer_cast<PhotoReceiver>(target);
    if (!receiver)
        return;
    // The photo is written before the pop, while the wall is still on the stack.
    receiver->writePhoto(*imageView->picture());
    // Pops without animation back to the receiver, removing the wall and anything else above it.
    navigation->popToViewController(target, false);
}

void WaterFlowViewController::goToBack()
{
    // Captured weakly, so the back button does not keep the wall alive.
    std::weak_ptr<WaterFlowViewController> weak = self();
    BackButtonBuilder::install(*this, [weak] {
        if (auto wall = weak.lock())
            wall->popview();
    });
}

void WaterFlowViewController::popview()
{
    BackButtonBuilder::pop(*this);
}

int WaterFlowViewController::numberOfViewsInPhotoGrid(PhotoGridViewController&)
{
    // Zero until a reply arrives.
    return static_cast<int>(m_items.size());
}

int WaterFlowViewController::maximumViewsPerRowInPhotoGrid(PhotoGridViewController&)
{
    return kMaxViewsPerRow;
}

std::shared_ptr<View> WaterFlowViewController::photoGridViewAtIndex(PhotoGridViewController&, int index,
    const PhotoGridRow&)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    // Indexes out of range get no view.
    return m_items[static_cast<std::size_t>(index)];
}

double WaterFlowViewController::photoGridHeightForRow(PhotoGridViewController&, const PhotoGridRow&)
{
    // Each call draws afresh, so a row asked for twice may get two heights; for example, a spread
    // of 100 and a draw of 12345 add 45 to kMinRowHeight.
    const std::uint32_t value = static_cast<std::uint32_t>(m_random());
    return kMinRowHeight + static_cast<double>(value % kRowHeightSpread);
}
