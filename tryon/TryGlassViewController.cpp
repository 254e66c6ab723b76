/*
 * Runs the glasses try-on screen: getting a photo, cropping it, placing frame and temple pictures
 * on the face, dragging them, and showing a product banner that leads to a web page or a shared
 * snapshot. viewDidLoad sets up the bar items, the host strip and the photo view, resets the
 * selection state and then offers the photo sheet. A photo from the album, camera or photo wall
 * goes through takeNewPhoto. takeNewPhoto clears the placed glasses and keeps the full picture in
 * m_photoForEditor until openEditor hands it to the crop editor. The crop result then replaces the
 * shown photo. startPeiDai either starts FaceRecognition, or, when m_haShiBie is set, loads the
 * new frame pictures on a worker and re-fits them on the main thread.
 */
#include "tryon/TryGlassViewController.h"

#include <utility>

#include "catalogue/DetailWebViewController.h"
#include "catalogue/MyHostViewController.h"
#include "catalogue/StarsTableViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/CustomAlertView.h"
#include "platform/packages/ShareSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"
#include "services/SmallGlassEntity.h"
#include "tryon/BannerTexts.h"
#include "tryon/FaceRecognition.h"
#include "tryon/FaceplateCrop.h"
#include "tryon/FramePictureSource.h"
#include "tryon/GlassesDrag.h"
#include "tryon/GlassesRefit.h"
#include "tryon/NewBackButton.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/ShownPhoto.h"
#include "tryon/TopWarningView.h"
#include "tryon/TryOnShare.h"

namespace {

// The bundle's default strings table, with an empty default: a key without a translation shows
// as the key itself.
std::string localized(const char* key)
{
    return Bundle::main().localizedString(key, "");
}

bool isPad()
{
    return Screen::mainScreen().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

const Color kAccent = Color::rgb(17 / 255.0, 121 / 255.0, 247 / 255.0, 0.9);
const Color kLightGray = Color::white(2.0 / 3.0);

} // namespace

TryGlassViewController::TryGlassViewController()
    : ViewController("TryGlassViewController")
{
    // A view under this outlet that is not an ImageView leaves m_tryImgView null, and every use of
    // tryImgView() in this file checks for that.
    registerOutlet("tryImgView", [this](std::shared_ptr<View> view) {
        m_tryImgView = std::dynamic_pointer_cast<ImageView>(view);
    });
}

std::shared_ptr<TryGlassViewController> TryGlassViewController::create()
{
    return std::make_shared<TryGlassViewController>();
}

std::shared_ptr<TryGlassViewController> TryGlassViewController::self()
{
    // Meaningful only for a controller owned by a shared pointer, which create provides; weak
    // captures throughout this file come from it.
    return sharedFromThis<TryGlassViewController>();
}

void TryGlassViewController::setSourceAvailability(SourceAvailability availability)
{
    // An empty function restores the platform's own availability check, so this setter never
    // leaves m_sourceAvailable empty for getNewPhoto to call.
    m_sourceAvailable = availability ? std::move(availability) : &ImagePickerController::isSourceTypeAvailable;
}

void TryGlassViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    initHoustView();
    setupImgView();
    initboolInfo();
    // The photo sheet comes last, once the bar items, strip and tagged photo view exist.
    getNewPhoto();
}

void TryGlassViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void TryGlassViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Set by writePhoto when a photo arrived while another controller was on top. It is cleared
    // before opening, so a later appearance does not open the editor again.
    if (m_editorPending) {
        m_editorPending = false;
        openEditor();
    }
}

void TryGlassViewController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
}

void TryGlassViewController::initboolInfo()
{
    // Resets the selection to none and tags the photo view; both the first load and each new photo
    // need this.
    m_moveTag = kNoneSelectedTag;
    if (auto photo = tryImgView())
        photo->setTag(kPhotoViewTag);
    m_haShiBie = false;
}

void TryGlassViewController::initHoustView()
{
    auto navigation = navigationController();
    navigationItem()->setLeftBarButtonItems(
        navigation ? NewBackButton::getNewBackButtons(navigation) : std::vector<std::shared_ptr<BarButtonItem>> {});
    navigationItem()->setRightBarButtonItems(getCityButton());

    m_hostController = MyHostViewController::create();
    m_hostController->setMIdDelegate(self());
    m_hostController->setListArr(m_hostArr);

    const Rect screen = Screen::mainScreen().bounds();
    const double top = Screen::mainScreen().isSevenOrLater() ? kStripTopSevenOrLater : kStripTopOlder;
    addChildViewController(m_hostController);
    auto stripView = m_hostController->view();
    stripView->setFrame(Rect::make(0, top, screen.width(), screen.height() - kStripHeightCut));
    view()->addSubview(stripView);
}

void TryGlassViewController::setupImgView()
{
    if (!Screen::mainScreen().isSevenOrLater()) {
        if (auto navigation = navigationController())
            navigation->navigationBar()->setTintColor(Color::white(1.0, 0.8));
        // Before 7.0 the view itself starts under the bar, so the photo area is its top band.
        if (auto photo = tryImgView())
            photo->setFrame(Rect::make(0, 0, view()->bounds().width(), kPhotoAreaHeight));
    }

    m_titleButton = Button::create(kTitleButtonFrame);
    m_titleButton->setBackgroundColor(Color::clear());
    m_titleButton->setTitle(kTitleText, ControlState::Normal);
    m_titleButton->setTitleColor(kAccent, ControlState::Normal);
    m_titleButton->setTitleColor(kLightGray, ControlState::Highlighted);
    m_titleButton->titleLabel()->setTextAlignment(TextAlignment::Center);
    m_titleButton->titleLabel()->setFont(Font::named(kTitleFontFamily, kTitleFontSize));
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    // Tapping the title offers the photo sheet again. The weak capture keeps the button, which the
    // bar holds, from keeping the screen alive.
    m_titleButton->addTarget(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->getNewPhoto();
        },
        ControlEvent::TouchUpInside);
    navigationItem()->setTitleView(m_titleButton);
}

std::vector<std::shared_ptr<BarButtonItem>> TryGlassViewController::getCityButton()
{
    m_shareButton = Button::create(kShareButtonFrame);
    m_shareButton->titleLabel()->setFont(Font::systemFont(15));
    m_shareButton->setBackgroundPicture(Picture::named(kSharePictureName), ControlState::Normal);
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    m_shareButton->addTarget(
        [weakSelf](Control& sender) {
            if (auto screen = weakSelf.lock())
                screen->SharePhoto(sender.shared_from_this());
        },
        ControlEvent::TouchUpInside);
    const double space = Screen::mainScreen().isSevenOrLater() ? kShareSpaceSevenOrLater : kShareSpaceOlder;
    return { BarButtonItem::fixedSpace(space), BarButtonItem::create(m_shareButton) };
}

void TryGlassViewController::getNewPhoto()
{
    auto sheet = ActionSheet::create(std::nullopt, std::weak_ptr<ActionSheetDelegate>(self()));
    sheet->addButtonWithTitle(kStarsChoice);
    sheet->addButtonWithTitle(localized(kPhotoAlbumKey));
    // The camera entry appears only where that source is available, so button indices differ by
    // device. clickedButtonAtIndex therefore matches titles, not indices.
    if (m_sourceAvailable(ImagePickerSourceType::Camera))
        sheet->addButtonWithTitle(localized(kCameraKey));
    // addButtonWithTitle returns the new button's index, which becomes the cancel index, so Cancel
    // is always the last entry.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(localized(kCancelKey)));
    // Without a key window the sheet is not shown at all.
    if (auto window = Application::shared().keyWindow())
        sheet->showInView(window);
}

void TryGlassViewController::clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex)
{
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    // The localized titles are looked up again and compared with the tapped one; the cancel title
    // matches no branch and does nothing.
    if (title == localized(kPhotoAlbumKey)) {
        openPhotoAlbum();
    } else if (title == localized(kCameraKey)) {
        showCamera();
    } else if (title == kStarsChoice) {
        if (auto navigation = navigationController())
            navigation->pushViewController(StarsTableViewController::create(), false);
    }
}

void TryGlassViewController::showCamera()
{
    presentPicker(ImagePickerSourceType::Camera);
}

void TryGlassViewController::openPhotoAlbum()
{
    presentPicker(ImagePickerSourceType::PhotoLibrary);
}

void TryGlassViewController::presentPicker(ImagePickerSourceType sourceType)
{
    auto picker = ImagePickerController::create();
    picker->setDelegate(std::weak_ptr<ImagePickerControllerDelegate>(self()));
    picker->setSourceType(sourceType);
    // On iPad the picker goes into a popover anchored to the photo area; elsewhere it is presented
    // modally.
    if (!isPad()) {
        presentViewController(picker, true);
        return;
    }
    // Any popover still showing is closed first, since m_popover is about to be replaced.
    dismissPopover();
    m_popover = PopoverController::create(picker);
    const Rect anchor = Rect::make(0, kPhotoAreaTop, Screen::mainScreen().bounds().width(), kPhotoAreaHeight);
    m_popover->presentFromRect(anchor, view(), PopoverArrowDirection::Any, true);
}

void TryGlassViewController::dismissPopover()
{
    if (m_popover && m_popover->isPopoverVisible())
        m_popover->dismissPopoverAnimated(false);
}

void TryGlassViewController::takeNewPhoto(const std::optional<Picture>& picture)
{
    auto photo = tryImgView();
    if (photo) {
        // A copy: every child leaves the list being walked.
        const auto placed = photo->subviews();
        for (const auto& child : placed)
            child->removeFromSuperview();
    }
    // The reset runs after the children are gone, so the selection no longer refers to a removed
    // view.
    initboolInfo();
    // The full picture waits here for openEditor, while the view gets only the reduced copy that
    // showPhoto makes.
    m_photoForEditor = picture;
    showPhoto(picture);
}

void TryGlassViewController::showPhoto(const std::optional<Picture>& picture)
{
    auto photo = tryImgView();
    if (!photo)
        return;
    // An absent picture clears the view; a present one is shown at the pixel size the view
    // displays it at.
    photo->setPicture(picture
            ? std::optional<Picture>(ShownPhoto::forView(
                  *picture, photo->bounds().size, photo->contentMode(), Screen::mainScreen().scale()))
            : std::nullopt);
}

void TryGlassViewController::imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info)
{
    // A reply without the original image clears the photo instead of keeping the old one.
    const auto original = info.find(kImagePickerOriginalImage);
    takeNewPhoto(original != info.end() ? std::optional<Picture>(original->second) : std::nullopt);
    // On iPad the popover closes at once and the editor opens. Elsewhere the editor waits until
    // the picker has been dismissed, and does not open at all if the screen is gone by then.
    if (isPad()) {
        dismissPopover();
        openEditor();
        return;
    }
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    picker.dismissViewController(true, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->openEditor();
    });
}

void TryGlassViewController::writePhoto(const Picture& picture)
{
    takeNewPhoto(picture);
    if (isPad())
        dismissPopover();
    // The photo wall calls while it is still on top and pops right after; the editor waits until
    // this screen is back on top, or it would come up over the leaving wall.
    auto navigation = navigationController();
    if (isOnScreen() && navigation && navigation->topViewController() == shared_from_this()) {
        openEditor();
        return;
    }
    m_editorPending = true;
}

void TryGlassViewController::openEditor()
{
    // The editor holds the full photograph while it is open; nothing here keeps it afterwards.
    std::optional<Picture> picture = std::exchange(m_photoForEditor, std::nullopt);
    // Once the full photo has gone to the editor, the view's picture is used instead, which may be
    // the reduced copy.
    if (!picture) {
        if (auto photo = tryImgView())
            picture = photo->picture();
    }
    auto editor = ImageCropViewController::create(picture);
    editor->setDelegate(std::weak_ptr<ImageCropViewControllerDelegate>(self()));
    // With no picture, the initial crop rectangle is chosen with no size to go by.
    editor->setCropRect(FaceplateCrop::initialCropRect(picture ? std::optional<Size>(picture->size()) : std::nullopt));
    editor->setCustomAspects({ FaceplateCrop::faceplateAspect() });

    auto holder = NavigationController::create(editor);
    if (isPad())
        holder->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentViewController(holder, true);
}

void TryGlassViewController::imageCropViewController(ImageCropViewController& controller, const Picture& croppedImage)
{
    // The crop result replaces the shown picture but not m_photoForEditor, which openEditor has
    // already emptied.
    controller.dismissViewController(true);
    showPhoto(croppedImage);
}

void TryGlassViewController::imageCropViewControllerDidCancel(ImageCropViewController& controller)
{
    controller.dismissViewController(true);
}

Picture TryGlassViewController::scaleToSize(const Picture& image, Size size)
{
    // Drawn at scale 1, so the pixel size equals the requested size: a request for 100 x 50 gives
    // a 100 x 50 pixel picture filled by the image.
    ImageContext context(size, false, 1.0);
    context.canvas().drawPicture(image, Rect { { 0, 0 }, size });
    return context.takePicture();
}

void TryGlassViewController::showDetail(const Json& price, const Json& xing, const Json& goodId, const std::string& url)
{
    const std::string priceTitle = BannerTexts::priceTitle(price);
    const std::string message = BannerTexts::message(xing);
    // The id and link are kept for pushProductPage, which the banner's price button reaches later.
    m_nowID = JsonText::describe(goodId);
    m_detailViewURl = url;
    showTopMessage(message, priceTitle);
}

void TryGlassViewController::startPeiDai(const Json& pictureName)
{
    m_imgName = JsonText::describe(pictureName);
    // initboolInfo clears m_haShiBie on each new photo, so every new photo goes through
    // recognition again before frames are placed.
    if (m_haShiBie) {
        KQUtil::addProgressHUBInView(view(), std::nullopt, self());
        // The worker gets copies of what it needs and touches nothing of the screen, which is the
        // main thread's; the screen lives for the whole run, and holding it keeps the step's caller
        // alive regardless.
        Dispatch::toGlobal([screen = self(), source = FramePictureSource::standard(), name = m_imgName] {
            auto pictures = source.fittingPictures(name);
            Dispatch::toMain([screen, pictures = std::move(pictures)] {
                screen->setEntity(pictures.frame.entity);
                screen->refitGlasses(pictures.frame.picture, pictures.temple);
            });
        });
        return;
    }
    // Only this first path shows the recognising text in the progress indicator; the re-fit path
    // shows it with no text.
    KQUtil::addProgressHUBInView(view(), std::string(kRecognisingText), self());
    FaceRecognition::start(self());
}

void TryGlassViewController::placeGlasses(const FaceAnalysisReply& reply, const std::optional<Picture>& frame,
    const std::optional<Picture>& temple, const GlassesPlacement::LandmarkQuery& landmarks)
{
    GlassesPlacement::place(*this, reply, frame, temple, landmarks);
}

void TryGlassViewController::refitGlasses(const std::optional<Picture>& frame, const std::optional<Picture>& temple)
{
    GlassesRefit::refit(*this, frame, temple);
}

std::optional<Picture> TryGlassViewController::getImg()
{
    // Keeps the entity of the frame picture loaded here, so m_entity belongs to the frame last
    // loaded through this method.
    FramePictureSource::FramePicture frame = FramePictureSource::standard().framePicture(m_imgName);
    m_entity = std::move(frame.entity);
    return std::move(frame.picture);
}

std::optional<Picture> TryGlassViewController::getGlassTui()
{
    return FramePictureSource::standard().templePicture(m_imgName);
}

std::shared_ptr<View> TryGlassViewController::delegateView()
{
    return view();
}

Point TryGlassViewController::locationInPhoto(const TouchSet& touches) const
{
    const auto photo = tryImgView();
    // Only the first touch counts; no touch, a null touch or no photo view gives the point (0, 0).
    if (touches.empty() || !touches.front() || !photo)
        return {};
    return touches.front()->locationInView(photo);
}

void TryGlassViewController::touchesBegan(const TouchSet& touches)
{
    GlassesDrag::touchesBegan(*this, locationInPhoto(touches));
}

void TryGlassViewController::touchesMoved(const TouchSet& touches)
{
    GlassesDrag::touchesMoved(*this, locationInPhoto(touches));
}

std::shared_ptr<View> TryGlassViewController::imagesViewContainsPoint(Point point) const
{
    const auto photo = tryImgView();
    // Without a photo view, no placed view can be hit.
    return photo ? GlassesDrag::imagesViewContainsPoint(*photo, point) : nullptr;
}

void TryGlassViewController::showTopMessage(const std::string& message, const std::string& priceTitle)
{
    const double y = Screen::mainScreen().isSevenOrLater() ? kBannerYSevenOrLater : kBannerYOlder;
    const Rect frame = Rect::make(0, y, view()->bounds().width(), kBannerHeight);
    // The banner is made once and reused for every product shown.
    if (!m_topWarningView)
        m_topWarningView = TopWarningView::create(frame);
    // Set even on a banner just created with this frame, because a reused banner may carry an
    // older width or offset.
    m_topWarningView->setFrame(frame);

    const auto& priceButton = m_topWarningView->iconIgv();
    priceButton->setTitle(std::string(BannerTexts::kPriceSign) + priceTitle, ControlState::Normal);
    // One handler per event: showing the banner again replaces the action, never adds a second.
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    // Targets the banner's own price button, which the banner created in buildChildren.
    priceButton->addTarget(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->dotoDetailWeb();
        },
        ControlEvent::TouchUpInside);
    m_topWarningView->setWarningText(message);
    // When the banner is not already in this view, adding it starts its slide-in from the left.
    view()->addSubview(m_topWarningView);
}

void TryGlassViewController::dotoDetailWeb()
{
    auto logic = LogicManager::getSingleton();
    // With the no-note setting stored, the last chosen route opens directly. Otherwise a dialog
    // asks which of the two routes to take, and its switch can store that setting.
    if (logic->noNote()) {
        pushProductPage(logic->chos());
        return;
    }
    auto alert = CustomAlertView::create();
    alert->setContainerView(createDemoView());
    alert->setButtonTitles({ kMarketplaceRoute, kShopRoute });
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    alert->setOnButtonTouchUpInside([weakSelf](CustomAlertView& dialog, int buttonIndex) {
        // The chosen index is stored for later visits before the page opens; the dialog closes
        // even if the screen is gone.
        LogicManager::getSingleton()->setChos(buttonIndex);
        if (auto screen = weakSelf.lock())
            screen->pushProductPage(buttonIndex);
        dialog.close();
    });
    alert->setUseMotionEffects(true);
    alert->show();
}

void TryGlassViewController::pushProductPage(long long linkIndex)
{
    auto page = DetailWebViewController::create();
    page->setGoodID(m_nowID);
    // linkIndex selects the piece of the detail URL, either the dialog's button index or the
    // stored choice.
    page->setDetailUrl(BannerTexts::linkPiece(m_detailViewURl, linkIndex));
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

std::shared_ptr<View> TryGlassViewController::createDemoView()
{
    auto content = View::create(kDemoViewFrame);

    auto heading = Label::create(kHeadingFrame, kRouteHeading);
    heading->setBackgroundColor(Color::clear());
    heading->setTextAlignment(TextAlignment::Center);
    content->addSubview(heading);

    auto noNote = Label::create(kNoNoteLabelFrame, kNoNoteText);
    noNote->setBackgroundColor(Color::clear());
    noNote->setFont(Font::systemFont(17));
    content->addSubview(noNote);

    auto toggle = Switch::create(kSwitchFrame);
    // The switch starts off each time the dialog is built, and only a tap on it writes the
    // setting.
    toggle->setOn(false);
    std::weak_ptr<TryGlassViewController> weakSelf = self();
    toggle->addTarget(
        [weakSelf](Control& sender) {
            if (auto screen = weakSelf.lock())
                screen->chooseRight(static_cast<Switch&>(sender));
        },
        ControlEvent::TouchUpInside);
    content->addSubview(toggle);
    return content;
}

void TryGlassViewController::chooseRight(Switch& sender)
{
    LogicManager::getSingleton()->setNoNote(sender.isOn());
}

void TryGlassViewController::SharePhoto(const std::shared_ptr<View>& sender)
{
    // The reply keeps the screen and the sender; a failed request does nothing at all.
    auto screen = self();
    LogicManager::getSingleton()->getStarsManager()->getShareContent(
        [screen, sender](const Json& reply) { screen->openShareSheet(reply, sender); }, [] { });
}

void TryGlassViewController::openShareSheet(const Json& reply, const std::shared_ptr<View>& sender)
{
    // The snapshot is taken when the share content arrives, so it shows the photo area as it is at
    // that moment.
    auto picture = PhotoAreaSnapshot::take(*view(), Screen::mainScreen().scale());
    if (!picture) {
        Log::write("share: the photo area could not be drawn");
        return;
    }
    auto container = ShareContainer::container();
    container->setIPadContainerWithView(sender, PopoverArrowDirection::Up);
    // The sheet stays in m_shareSheet while it is up; its callback only logs, and only when
    // TryOnShare gives a result line.
    m_shareSheet = ShareSheet::showShareActionSheet(container, std::nullopt, TryOnShare::content(reply, *picture),
        [](ShareTarget, ShareState state, const Json&, const std::optional<ShareError>& error, bool) {
            if (auto line = TryOnShare::resultLine(state, error))
                Log::write(*line);
        });
}
