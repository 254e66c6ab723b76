#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Picture.h"
#include "platform/ui/NavigationController.h"

// Where an image picker takes its pictures from (the numbers are the platform's).
enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// A picker's result: pictures by key. The picture as stored or shot, its orientation applied,
// is under kImagePickerOriginalImage.
using ImagePickerMediaInfo = std::map<std::string, Picture>;
inline constexpr const char* kImagePickerOriginalImage = "ImagePickerControllerOriginalImage";

class ImagePickerController;

// Hears what the customer picked. Both calls come on the main thread.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) = 0;
    // The customer cancelled. By default the picker takes itself off screen (its popover or its
    // modal presentation).
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// A navigation controller that lets the customer pick one picture: from the photo library (a
// folder of pictures, the setting "photo_library") or, where the machine has a video input, from
// the camera. Shown in a popover or presented modally by its user.
class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    ~ImagePickerController() override;
    static std::shared_ptr<ImagePickerController> create();

    // Photo library: always (an empty or missing folder shows an empty state). Camera: only when
    // the machine has a video input.
    [[nodiscard]] static bool isSourceTypeAvailable(ImagePickerSourceType type);

    [[nodiscard]] ImagePickerSourceType sourceType() const { return m_sourceType; }
    // Set before the picker is shown.
    void setSourceType(ImagePickerSourceType type) { m_sourceType = type; }
    [[nodiscard]] std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Takes the picker off screen: closes the popover that holds it, or dismisses it.
    void dismissPicker(bool animated);
    // What the cancel button in the bar does: tells the delegate, or without one takes the picker
    // off screen.
    void cancel();

    void loadView() override;

private:
    // The page of the source type, the cancel button in its bar.
    [[nodiscard]] std::shared_ptr<ViewController> makeSourcePage();
    // Hands a picked or shot picture to the delegate, unless the picker has left the screen while
    // the picture was being read.
    void picked(const Picture& original);

    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
};
