/*
 * Runs a crop editor: the controller owns the picture and the crop rectangle in picture points,
 * while a CropOverlayView made in loadView draws them and reports drags back through a handler.
 * Every rectangle set from code passes through setCropRect, which standardizes it and keeps it
 * inside the picture before handing it to the overlay, if one exists. aspectMenu rebuilds the
 * aspect list on each use, and an ActionSheet built from that list maps a tapped index back
 * through selectAspect. done turns the rectangle into displayed pixels, maps them to the stored
 * bitmap through the inverse orientation transform, and gives the cut picture to the weakly held
 * delegate.
 */
#include "platform/packages/ImageCropViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/packages/CropGeometry.h"
#include "platform/packages/CropOverlayView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace {

// The title color of all three bar buttons; while a button is pressed, its title shows at 40
// percent alpha.
const Color kBarTitleColor = Color::rgb(0, 0.48, 1);
// Every bar button has this height and is as wide as its title plus this padding on each side.
constexpr double kBarButtonHeight = 44;
constexpr double kBarButtonPadding = 10;

// An entry that gives the rectangle a fixed proportion (width over height).
ImageCropAspect ratioAspect(std::string title, double ratio)
{
    // The closure captures the ratio by value, so each entry keeps its own proportion.
    return ImageCropAspect {std::move(title), [ratio](const Rect& cropRect, const Size& imageSize) {
                                return CropGeometry::withAspect(cropRect, ratio, imageSize);
                            }};
}

// The common ratios offered after the application's own entries.
std::vector<ImageCropAspect> commonAspects()
{
    // Ratios are width over height, so the 3:4 entry passes 0.75.
    return {ratioAspect("正方形", 1), ratioAspect("3:4", 3.0 / 4), ratioAspect("4:3", 4.0 / 3),
        ratioAspect("2:3", 2.0 / 3), ratioAspect("3:2", 3.0 / 2), ratioAspect("16:9", 16.0 / 9),
        ratioAspect("9:16", 9.0 / 16)};
}

} // namespace

ImageCropViewController::ImageCropViewController(std::optional<Picture> image)
{
    // Goes through setImage, so that the initial empty rectangle becomes the whole picture when a
    // picture is given.
    setImage(std::move(image));
}

std::shared_ptr<ImageCropViewController> ImageCropViewController::create(std::optional<Picture> image)
{
    // Controllers should come from create: sharedFromThis in showAspectMenu and the weak links
    // made in loadView need a shared_ptr owner.
    return std::make_shared<ImageCropViewController>(std::move(image));
}

void ImageCropViewController::setImage(std::optional<Picture> image)
{
    m_image = std::move(image);
    if (m_overlay)
        m_overlay->setPicture(m_image);
    // Re-applying the current rectangle fits it to the new picture: an empty one becomes the whole
    // picture, and one that is too large is kept inside.
    setCropRect(m_cropRect);
}

void ImageCropViewController::setCropRect(const Rect& rect)
{
    // Without a picture nothing can bound the rectangle, so it is stored only standardized until
    // setImage fits it.
    if (!m_image) {
        m_cropRect = rect.standardized();
    } else {
        const Size size = m_image->size();
        const Rect wanted = rect.standardized();
        // For a 300 x 200 picture, an empty rectangle yields (0, 0, 300, 200); any other rectangle
        // goes to CropGeometry::keptInside.
        m_cropRect = wanted.isEmpty() ? Rect {{0, 0}, size} : CropGeometry::keptInside(wanted, size);
    }
    showCropRect();
}

void ImageCropViewController::showCropRect()
{
    // Before loadView there is no overlay; loadView later hands it the rectangle stored in the
    // meantime.
    if (m_overlay)
        m_overlay->setCropRect(m_cropRect);
}

std::vector<ImageCropAspect> ImageCropViewController::aspectMenu() const
{
    std::vector<ImageCropAspect> menu;
    // The original proportion is the picture's own width over height; a zero height leaves the
    // rectangle unchanged instead of dividing by zero.
    menu.push_back({"原始比例", [](const Rect& cropRect, const Size& imageSize) {
                        return imageSize.height > 0
                            ? CropGeometry::withAspect(cropRect, imageSize.width / imageSize.height, imageSize)
                            : cropRect;
                    }});
    // Order matters: the sheet's button indices follow this list, and selectAspect rebuilds the
    // list to look an index up.
    menu.insert(menu.end(), m_customAspects.begin(), m_customAspects.end());
    for (auto& aspect : commonAspects())
        menu.push_back(std::move(aspect));
    return menu;
}

void ImageCropViewController::selectAspect(std::size_t index)
{
    const auto menu = aspectMenu();
    // An out-of-range index, a missing picture or an entry without apply does nothing.
    if (index >= menu.size() || !m_image || !menu[index].apply)
        return;
    const Size size = m_image->size();
    // The application's entries may return anything; the editor keeps it inside the picture.
    setCropRect(CropGeometry::keptInside(menu[index].apply(m_cropRect, size), size));
}

std::optional<Picture> ImageCropViewController::croppedImage() const
{
    if (!m_image)
        return std::nullopt;
    // Displayed pixels of the crop, rounded to whole pixels and at least one pixel each way.
    const double scale = m_image->scale();
    const Size size = m_image->size();
    // For a 100 x 80 point picture at scale 2, the displayed size is 200 x 160 pixels.
    const double displayedWidth = std::round(size.width * scale);
    const double displayedHeight = std::round(size.height * scale);
    const Rect crop = m_cropRect.isEmpty() ? Rect {{0, 0}, size} : m_cropRect;
    // Each edge is rounded on its own. Left and top are clamped to the last pixel; right and
    // bottom are kept at least one pixel past them. A crop from x = 10.3 to 10.4 at scale 2 gives
    // left 21 and right round(20.8) = 21, which is raised to 22. The max() calls keep each clamp's
    // lower bound from exceeding its upper bound.
    const double left = std::clamp(std::round(crop.minX() * scale), 0.0, std::max(0.0, displayedWidth - 1));
    const double top = std::clamp(std::round(crop.minY() * scale), 0.0, std::max(0.0, displayedHeight - 1));
    const double right = std::clamp(std::round(crop.maxX() * scale), left + 1, std::max(left + 1, displayedWidth));
    const double bottom = std::clamp(std::round(crop.maxY() * scale), top + 1, std::max(top + 1, displayedHeight));
    const Rect displayed = Rect::make(left, top, right - left, bottom - top);
    // The same pixels of the stored bitmap, which the orientation tag turns into the displayed ones.
    const Rect stored = m_image->orientationTransform().inverted().apply(displayed);
    // The inverse transform can give fractional coordinates; rounding each one gives cropped a
    // whole-pixel rectangle.
    const Rect whole = Rect::make(std::round(stored.minX()), std::round(stored.minY()), std::round(stored.width()),
        std::round(stored.height()));
    return m_image->cropped(whole);
}

void ImageCropViewController::done()
{
    // Without a delegate nothing happens, not even a cancel report.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (auto cropped = croppedImage())
        delegate->imageCropViewController(*this, *cropped);
    else
        delegate->imageCropViewControllerDidCancel(*this);
}

void ImageCropViewController::cancel()
{
    if (auto delegate = m_delegate.lock())
        delegate->imageCropViewControllerDidCancel(*this);
}

std::shared_ptr<ActionSheet> ImageCropViewController::aspectSheet() const
{
    // The weak link lapses once the sheet is gone, and a sheet that is still held but no longer
    // visible counts as closed.
    auto sheet = m_aspectSheet.lock();
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

void ImageCropViewController::showAspectMenu()
{
    // A second tap while the menu is up does nothing, and so does a call made before loadView has
    // created the button.
    if (aspectSheet() || !m_aspectButton)
        return;
    // The sheet holds the controller only weakly, so the menu does not keep the editor alive.
    auto self = sharedFromThis<ImageCropViewController>();
    auto sheet = ActionSheet::create(std::nullopt, std::weak_ptr<ActionSheetDelegate>(self));
    // Buttons are added in aspectMenu order, so a tapped index reaches the same entry in
    // selectAspect.
    for (const auto& aspect : aspectMenu())
        sheet->addButtonWithTitle(aspect.title);
    sheet->showFromRect(m_aspectButton->bounds(), m_aspectButton, true);
    // Only a weak link is kept; aspectSheet tells whether the menu is still up.
    m_aspectSheet = sheet;
}

void ImageCropViewController::clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex)
{
    // A tap outside the menu comes as index -1: nothing changes.
    if (buttonIndex >= 0)
        selectAspect(static_cast<std::size_t>(buttonIndex));
}

std::shared_ptr<Button> ImageCropViewController::makeBarButton(const std::string& title, Font font,
    std::function<void()> action)
{
    auto button = Button::create();
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(kBarTitleColor, ControlState::Normal);
    button->setTitleColor(kBarTitleColor.withAlpha(0.4), ControlState::Highlighted);
    button->titleLabel()->setFont(std::move(font));
    // Measuring against a zero size yields the button's natural size, which sets the width around
    // the title.
    const Size fitted = button->sizeThatFits({0, 0});
    button->setFrame(Rect::make(0, 0, fitted.width + 2 * kBarButtonPadding, kBarButtonHeight));
    auto weakSelf = weakFromThis<ImageCropViewController>();
    button->addTarget(
        [weakSelf, action = std::move(action)](Control&) {
            // The action runs only while the controller lives; the actions given in loadView
            // capture this raw and rely on this check.
            if (auto self = weakSelf.lock())
                action();
        },
        ControlEvent::TouchUpInside);
    return button;
}

void ImageCropViewController::loadView()
{
    // The overlay spans the screen's bounds; viewWillAppear later sets its top inset.
    m_overlay = CropOverlayView::create(Screen::mainScreen().bounds());
    m_overlay->setMinimumSide(kMinimumCropSize);
    m_overlay->setPicture(m_image);
    m_overlay->setCropRect(m_cropRect);
    auto weakSelf = weakFromThis<ImageCropViewController>();
    // Drags update m_cropRect directly rather than through setCropRect, so the overlay is not
    // handed back the rectangle it just reported.
    m_overlay->setCropRectChangedHandler([weakSelf](const Rect& rect) {
        if (auto self = weakSelf.lock())
            self->m_cropRect = rect;
    });
    setView(m_overlay);

    // The buttons' actions reach this controller only while it lives (the button holds the weak link).
    m_cancelButton = makeBarButton("取消", Font::systemFont(17), [this] { cancel(); });
    m_doneButton = makeBarButton("完成", Font::boldSystemFont(17), [this] { done(); });
    m_aspectButton = makeBarButton("比例", Font::systemFont(17), [this] { showAspectMenu(); });
    auto item = navigationItem();
    item->setLeftBarButtonItems({BarButtonItem::create(m_cancelButton)});
    item->setRightBarButtonItems({BarButtonItem::create(m_doneButton), BarButtonItem::create(m_aspectButton)});
}

void ImageCropViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // From system 7.0 on the view runs under the bars (the status bar's room only at the screen's
    // top, not in a sheet); keep the picture clear of them.
    auto navigation = navigationController();
    // The top inset is the bars' height only when a navigation bar is visible and the system is 7
    // or later; otherwise the picture starts at the top.
    const bool underBars = navigation && !navigation->isNavigationBarHidden() && Screen::mainScreen().isSevenOrLater();
    // m_overlay is used without a check, so this relies on loadView having run before the view
    // appears.
    m_overlay->setContentInsets(EdgeInsets {underBars ? navigation->topBarsHeight() : 0, 0, 0, 0});
}
