#include "platform/packages/ImagePickerController.h"

// TODO: the photo library grid and the camera view.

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
    return type != ImagePickerSourceType::Camera;
}

void ImagePickerController::dismissPicker(bool animated)
{
    dismissViewController(animated);
}

void ImagePickerController::loadView()
{
    NavigationController::loadView();
}
