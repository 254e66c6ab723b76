#include "tryon/FaceRecognition.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Screen.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/TryGlassViewController.h"

std::optional<Picture> FaceRecognition::photoArea(View& screenView)
{
    return PhotoAreaSnapshot::take(screenView, Screen::mainScreen().scale());
}

void FaceRecognition::start(const std::shared_ptr<TryGlassViewController>& screen)
{
    const auto view = screen->view();
    auto crop = view ? photoArea(*view) : std::nullopt;
    Dispatch::toGlobal([screen, crop = std::move(crop)] {
        auto frame = screen->getImg();
        auto temple = screen->getGlassTui();
        // TODO: the offline detector and the upload.
        GlassesPlacement::Reply reply;
        Dispatch::toMain([screen, reply = std::move(reply), frame = std::move(frame), temple = std::move(temple)] {
            screen->placeGlasses(reply, frame, temple, {});
        });
    });
}
