#include "platform/packages/ImageCropViewController.h"

// TODO: the editor's view, the drag handles and the aspect menu.

ImageCropViewController::ImageCropViewController(std::optional<Picture> image)
    : m_image(std::move(image))
{
}

std::shared_ptr<ImageCropViewController> ImageCropViewController::create(std::optional<Picture> image)
{
    return std::make_shared<ImageCropViewController>(std::move(image));
}

void ImageCropViewController::setImage(std::optional<Picture> image) { m_image = std::move(image); }
void ImageCropViewController::setCropRect(const Rect& rect) { m_cropRect = rect; }
std::vector<ImageCropAspect> ImageCropViewController::aspectMenu() const { return m_customAspects; }
void ImageCropViewController::selectAspect(std::size_t) { }
std::optional<Picture> ImageCropViewController::croppedImage() const { return m_image; }

void ImageCropViewController::done()
{
    if (auto delegate = m_delegate.lock(); delegate && m_image)
        delegate->imageCropViewController(*this, *m_image);
}

void ImageCropViewController::cancel()
{
    if (auto delegate = m_delegate.lock())
        delegate->imageCropViewControllerDidCancel(*this);
}

void ImageCropViewController::loadView() { ViewController::loadView(); }
