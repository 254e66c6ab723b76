#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

class Button;
class CropOverlayView;
class ImageCropViewController;

// Hears how the crop editor ended. Both calls come on the main thread; the editor does not take
// itself off screen, its user dismisses it.
class ImageCropViewControllerDelegate {
public:
    virtual ~ImageCropViewControllerDelegate() = default;
    // `croppedImage` is cut from the picture at its full resolution.
    virtual void imageCropViewController(ImageCropViewController& controller, const Picture& croppedImage) = 0;
    virtual void imageCropViewControllerDidCancel(ImageCropViewController& controller) = 0;
};

// One entry of the editor's aspect menu: a title and what it does to the crop rectangle (in the
// picture's size units). The result is kept inside the picture.
struct ImageCropAspect {
    std::string title;
    std::function<Rect(const Rect& cropRect, const Size& imageSize)> apply;
};

// An editor that shows a picture scaled to fit and a crop rectangle over it, which the finger (the
// mouse) moves by its inside and resizes by its edges and corners, kept inside the picture and
// never below kMinimumCropSize. Its navigation bar holds cancel, the aspect menu and done. Meant
// to be the root of a navigation controller.
//
// Without a crop rectangle of its own (or with an empty one) the editor crops the whole picture.
class ImageCropViewController : public ViewController, public ActionSheetDelegate {
public:
    static constexpr double kMinimumCropSize = 40; // in points of the shown picture

    explicit ImageCropViewController(std::optional<Picture> image = std::nullopt);
    static std::shared_ptr<ImageCropViewController> create(std::optional<Picture> image = std::nullopt);

    [[nodiscard]] const std::optional<Picture>& image() const { return m_image; }
    void setImage(std::optional<Picture> image);
    [[nodiscard]] std::shared_ptr<ImageCropViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImageCropViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The crop rectangle in the picture's size units (points of the picture). Set before or after
    // the view loads; kept inside the picture.
    [[nodiscard]] Rect cropRect() const { return m_cropRect; }
    void setCropRect(const Rect& rect);

    // The application's own aspect entries, placed after the original proportions and before the common ratios.
    void setCustomAspects(std::vector<ImageCropAspect> aspects) { m_customAspects = std::move(aspects); }
    [[nodiscard]] const std::vector<ImageCropAspect>& customAspects() const { return m_customAspects; }
    // The whole menu in order: original, the custom entries, then the common ratios.
    [[nodiscard]] std::vector<ImageCropAspect> aspectMenu() const;
    // Applies the menu entry of `index`, as a tap in the menu does; an index past the menu does
    // nothing.
    void selectAspect(std::size_t index);

    // The picture cut to the crop rectangle at full resolution (none without a picture): the
    // rectangle is taken in pixels of the picture as displayed and cut from the stored bitmap, so
    // the result shows the same part under the same orientation tag and scale.
    [[nodiscard]] std::optional<Picture> croppedImage() const;

    // What the bar's buttons do. Done without a picture answers as cancel.
    void done();
    void cancel();
    // Opens the aspect menu beside its bar button (what that button does).
    void showAspectMenu();

    // The working area and the bar's buttons, once the view is loaded.
    [[nodiscard]] std::shared_ptr<CropOverlayView> overlayView() const { return m_overlay; }
    [[nodiscard]] std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }
    [[nodiscard]] std::shared_ptr<Button> aspectButton() const { return m_aspectButton; }
    [[nodiscard]] std::shared_ptr<Button> doneButton() const { return m_doneButton; }
    // The aspect menu while it is up.
    [[nodiscard]] std::shared_ptr<ActionSheet> aspectSheet() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) override;

private:
    [[nodiscard]] std::shared_ptr<Button> makeBarButton(const std::string& title, Font font, std::function<void()> action);
    void showCropRect();

    std::optional<Picture> m_image;
    std::weak_ptr<ImageCropViewControllerDelegate> m_delegate;
    Rect m_cropRect;
    std::vector<ImageCropAspect> m_customAspects;

    std::shared_ptr<CropOverlayView> m_overlay;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Button> m_aspectButton;
    std::shared_ptr<Button> m_doneButton;
    std::weak_ptr<ActionSheet> m_aspectSheet;
};
