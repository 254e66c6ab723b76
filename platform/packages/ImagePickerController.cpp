/*
 * Builds the picker's one page when its view first loads: a camera page for the Camera source, or
 * a photo library page for any other source type. Each page gets a handler that sends the chosen
 * picture through picked() to the delegate, and a cancel button in its bar that goes through
 * cancel(). Both hold the picker only weakly and take a strong reference while they run, so a
 * closed picker is neither kept alive nor called. Dismissal closes a popover that holds the picker
 * and otherwise dismisses it modally.
 */
#include "platform/packages/ImagePickerController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/packages/CameraViewController.h"
#include "platform/packages/PhotoLibrary.h"
#include "platform/packages/PhotoLibraryViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"

namespace {

const Color kBarButtonColor = Color::rgb255(0, 122, 255);
const Rect kCancelButtonFrame = Rect::make(0, 0, 56, 44);

}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismissPicker(true);
}

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

std::shared_ptr<ImagePickerController> ImagePickerController::create()
{
    return std::make_shared<ImagePickerController>();
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    // Only Camera depends on the hardware; PhotoLibrary and SavedPhotosAlbum always give true.
    return type != ImagePickerSourceType::Camera || CameraViewController::isCameraAvailable();
}

void ImagePickerController::dismissPicker(bool animated)
{
    // A picker shown in a popover is closed through that popover; dismissViewController is used
    // only when no popover holds it.
    if (auto popover = PopoverController::holding(*this)) {
        popover->dismissPopoverAnimated(animated);
        return;
    }
    dismissViewController(animated);
}

void ImagePickerController::cancel()
{
    // The delegate may dismiss the picker and release its last owner, so this strong reference
    // keeps the object alive until the call returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissPicker(true);
}

void ImagePickerController::loadView()
{
    // Pages already on the stack are kept; the source page is added only when the stack is empty,
    // and before the base class loads its view.
    if (viewControllers().empty())
        setViewControllers({makeSourcePage()}, false);
    NavigationController::loadView();
}

std::shared_ptr<ViewController> ImagePickerController::makeSourcePage()
{
    // The page is owned by the picker and the button by the page, so a strong capture here would
    // keep the picker alive through its own page.
    auto weakSelf = weakFromThis<ImagePickerController>();
    auto deliver = [weakSelf](const Picture& picture) {
        if (auto self = weakSelf.lock())
            self->picked(picture);
    };
    std::shared_ptr<ViewController> page;
    if (m_sourceType == ImagePickerSourceType::Camera) {
        auto camera = CameraViewController::create();
        camera->setShotHandler(deliver);
        page = camera;
    } else {
        // PhotoLibrary and SavedPhotosAlbum both land here and read the same folder,
        // PhotoLibrary::directory().
        auto library = PhotoLibraryViewController::create(PhotoLibrary::directory());
        library->setPickHandler(deliver);
        page = library;
    }

    auto cancelButton = Button::create(kCancelButtonFrame);
    cancelButton->setTitle(Bundle::main().localizedString("Cancel"), ControlState::Normal);
    cancelButton->setTitleColor(kBarButtonColor, ControlState::Normal);
    // When pressed, the title is the same blue at 30% opacity.
    cancelButton->setTitleColor(kBarButtonColor.withAlpha(0.3), ControlState::Highlighted);
    cancelButton->titleLabel()->setFont(Font::systemFont(17));
    cancelButton->addTarget(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock())
                self->cancel();
        },
        ControlEvent::TouchUpInside);
    // Copies the page's own title into its navigation item so that the bar shows it.
    page->navigationItem()->setTitle(page->title());
    page->navigationItem()->setRightBarButtonItem(BarButtonItem::create(cancelButton));
    return page;
}

void ImagePickerController::picked(const Picture& original)
{
    auto protector = shared_from_this();
    // A picture can become ready after the picker has left the screen; without a loaded view in a
    // window it is logged and dropped.
    if (!isViewLoaded() || !view()->window()) {
        Log::write("ImagePicker: a picture was ready after the picker closed; dropped");
        return;
    }
    auto delegate = m_delegate.lock();
    // Without a delegate the picture is dropped and the picker stays on screen.
    if (!delegate)
        return;
    // Only the original picture is reported, under kImagePickerOriginalImage.
    const ImagePickerMediaInfo info {{kImagePickerOriginalImage, original}};
    delegate->imagePickerController(*this, info);
}
