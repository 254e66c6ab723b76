#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/PeiDaiDelegate.h"
#include "catalogue/PhotoReceiver.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCropViewController.h"
#include "platform/packages/ImagePickerController.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "tryon/GlassesPlacement.h"

class BarButtonItem;
class Button;
class ShareSheet;
class ImageView;
class MyHostViewController;
class SmallGlassEntity;
class Switch;
class TopWarningView;

// The try-on screen: the customer's photograph in the photo area (672 points under the bars), the
// category strip with its glasses grids below it, and a bar with the back button, the title button
// that opens the photo source menu, and the share button. A tapped frame shows the product banner,
// whose price button leads by the chosen purchase route to the product page. One screen per run:
// its photo, placed frames and strip survive between visits.
//
// Its view comes from the layout file "TryGlassViewController", which fills the photo view outlet
// `tryImgView`. Everything runs on the main thread.
class TryGlassViewController : public ViewController,
                               public PeiDaiDelegate,
                               public PhotoReceiver,
                               public ActionSheetDelegate,
                               public ImagePickerControllerDelegate,
                               public ImageCropViewControllerDelegate,
                               public ProgressOverlayDelegate {
public:
    static constexpr int kPhotoViewTag = 151;
    static constexpr int kNoneSelectedTag = 152;
    // The strip's top on system 7.0 and later (the view runs under the bars) and before; its
    // height is the screen's height less kStripHeightCut either way.
    static constexpr double kStripTopSevenOrLater = 736;
    static constexpr double kStripTopOlder = 672;
    static constexpr double kStripHeightCut = 736;

    static constexpr Rect kTitleButtonFrame {{0, 2}, {100, 42}};
    static constexpr const char* kTitleText = "选照片";
    static constexpr const char* kTitleFontFamily = "AppleGothic";
    static constexpr double kTitleFontSize = 17;
    static constexpr Rect kShareButtonFrame {{0, 3}, {34, 40}};
    static constexpr const char* kSharePictureName = "bt_share_up";
    static constexpr double kShareSpaceSevenOrLater = -2;
    static constexpr double kShareSpaceOlder = 7;

    static constexpr const char* kStarsChoice = "选择偶像模特";
    static constexpr const char* kPhotoAlbumKey = "Photo Album";
    static constexpr const char* kCameraKey = "Camera";
    static constexpr const char* kCancelKey = "Cancel";
    static constexpr const char* kRecognisingText = "人脸识别中";
    static constexpr double kPhotoAreaTop = 64;
    static constexpr double kPhotoAreaHeight = 672;

    static constexpr double kBannerHeight = 30;
    static constexpr double kBannerYSevenOrLater = 706;
    static constexpr double kBannerYOlder = 250;

    static constexpr const char* kRouteHeading = "请选择购买途径";
    static constexpr const char* kNoNoteText = "不再提醒";
    static constexpr const char* kMarketplaceRoute = "用淘宝请戳我";
    static constexpr const char* kShopRoute = "用汀溪官网请戳我";
    static constexpr Rect kDemoViewFrame {{0, 0}, {290, 140}};
    static constexpr Rect kHeadingFrame {{0, 5}, {290, 20}};
    static constexpr Rect kNoNoteLabelFrame {{90, 105}, {80, 20}};
    static constexpr Rect kSwitchFrame {{155, 100}, {30, 20}};

    TryGlassViewController();
    static std::shared_ptr<TryGlassViewController> create();

    // The category titles, one tab each. Only the value present when the view first loads reaches
    // the strip; later values are kept but change nothing on screen.
    [[nodiscard]] const Json& hostArr() const { return m_hostArr; }
    void setHostArr(Json hostArr) { m_hostArr = std::move(hostArr); }

    // The photo view, from the layout file; the parent of every glasses and temple view.
    [[nodiscard]] std::shared_ptr<ImageView> tryImgView() const { return m_tryImgView.lock(); }
    void setTryImgView(const std::shared_ptr<ImageView>& view) { m_tryImgView = view; }
    // The popover of the last picker.
    [[nodiscard]] const std::shared_ptr<PopoverController>& popover() const { return m_popover; }
    void setPopover(std::shared_ptr<PopoverController> popover) { m_popover = std::move(popover); }

    [[nodiscard]] const std::string& imgName() const { return m_imgName; }
    void setImgName(std::string imgName) { m_imgName = std::move(imgName); }
    // The frame's marketplace link and shop link, joined by ",".
    [[nodiscard]] const std::string& detailViewURl() const { return m_detailViewURl; }
    void setDetailViewURl(std::string links) { m_detailViewURl = std::move(links); }
    [[nodiscard]] const std::string& nowID() const { return m_nowID; }
    void setNowID(std::string nowID) { m_nowID = std::move(nowID); }
    // Tag of the selected glasses view; kNoneSelectedTag for none.
    [[nodiscard]] int32_t moveTag() const { return m_moveTag; }
    void setMoveTag(int32_t tag) { m_moveTag = tag; }
    // The faces of the current photo have been recognised.
    [[nodiscard]] bool haShiBie() const { return m_haShiBie; }
    void setHaShiBie(bool recognised) { m_haShiBie = recognised; }
    // Declared for the banner's owner; nothing sets or reads it.
    [[nodiscard]] const std::string& detailUrl() const { return m_detailUrl; }
    void setDetailUrl(std::string url) { m_detailUrl = std::move(url); }
    // Declared with the screen; nothing sets or reads it.
    [[nodiscard]] const std::shared_ptr<ImageView>& gLeg() const { return m_gLeg; }
    void setGLeg(std::shared_ptr<ImageView> view) { m_gLeg = std::move(view); }

    // The fitting engine's working values and per-face lists (entry k belongs to the glasses view
    // of tag k). Points in the lists are point texts ("{x, y}").
    [[nodiscard]] float faceWidth() const { return m_faceWidth; }
    void setFaceWidth(float width) { m_faceWidth = width; }
    [[nodiscard]] float trangle() const { return m_trangle; }
    void setTrangle(float radians) { m_trangle = radians; }
    [[nodiscard]] Point startPoint() const { return m_startPoint; }
    void setStartPoint(Point point) { m_startPoint = point; }
    [[nodiscard]] float Dx() const { return m_Dx; }
    void setDx(float dx) { m_Dx = dx; }
    [[nodiscard]] float Dy() const { return m_Dy; }
    void setDy(float dy) { m_Dy = dy; }
    [[nodiscard]] Json& firstCenterArr() { return m_firstCenterArr; }
    [[nodiscard]] Json& faceWArr() { return m_faceWArr; }
    [[nodiscard]] Json& trangArr() { return m_trangArr; }
    [[nodiscard]] Json& leftWArr() { return m_leftWArr; }
    [[nodiscard]] Json& leftAngleArr() { return m_leftAngleArr; }
    [[nodiscard]] Json& rightWArr() { return m_rightWArr; }
    [[nodiscard]] Json& rightAngleArr() { return m_rightAngleArr; }
    [[nodiscard]] Json& earLArr() { return m_earLArr; }
    [[nodiscard]] Json& earRArr() { return m_earRArr; }
    [[nodiscard]] Json& newupleftArr() { return m_newupleftArr; }
    [[nodiscard]] Json& newuprightArr() { return m_newuprightArr; }
    [[nodiscard]] const std::shared_ptr<SmallGlassEntity>& entity() const { return m_entity; }
    void setEntity(std::shared_ptr<SmallGlassEntity> entity) { m_entity = std::move(entity); }
    [[nodiscard]] const std::shared_ptr<ImageView>& glass() const { return m_glass; }
    void setGlass(std::shared_ptr<ImageView> glass) { m_glass = std::move(glass); }

    // The category strip, made at the first display.
    [[nodiscard]] const std::shared_ptr<MyHostViewController>& hostController() const { return m_hostController; }
    // Whether the machine offers a picker source; the picker's own answer unless replaced (a
    // machine without a camera cannot show the camera entry otherwise).
    using SourceAvailability = std::function<bool(ImagePickerSourceType)>;
    void setSourceAvailability(SourceAvailability availability);
    // The share sheet the last share opened.
    [[nodiscard]] const std::shared_ptr<ShareSheet>& shareSheet() const { return m_shareSheet; }

    // The bar's title button and share button, made at the first display.
    [[nodiscard]] const std::shared_ptr<Button>& titleButton() const { return m_titleButton; }
    [[nodiscard]] const std::shared_ptr<Button>& shareButton() const { return m_shareButton; }
    // The product banner: none until the first frame is tapped, then the same one for good.
    [[nodiscard]] const std::shared_ptr<TopWarningView>& topWarningView() const { return m_topWarningView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // moveTag := 152, the photo view's tag := 151, haShiBie := NO.
    void initboolInfo();
    void setupImgView();
    void initHoustView();
    // [fixed space, share button item]; the button sends SharePhoto().
    std::vector<std::shared_ptr<BarButtonItem>> getCityButton();
    // The photo source menu, in the key window.
    void getNewPhoto();
    // The picture redrawn into (0, 0, size) of a transparent context at scale 1.
    [[nodiscard]] static Picture scaleToSize(const Picture& image, Size size);
    void showCamera();
    void openPhotoAlbum();
    // Creates the crop editor over the photograph just taken (at its full size; else the photo
    // view's picture) and presents it in a form sheet.
    void openEditor();

    void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) override;
    void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) override;
    // The photo wall's hand-back, sent while the wall is still on top: the photo goes in at once,
    // the editor comes up once this screen is back on top.
    void writePhoto(const Picture& picture) override;
    void imageCropViewController(ImageCropViewController& controller, const Picture& croppedImage) override;
    void imageCropViewControllerDidCancel(ImageCropViewController& controller) override;

    // A tapped frame: the banner with the shortened price and the model number; the goods
    // identifier and the link pair are kept for the product page.
    void showDetail(const Json& price, const Json& xing, const Json& goodId, const std::string& url) override;
    // Fits the frame of this picture name onto the photo: on a photo whose faces are not yet
    // recognised, a screenshot of the photo area goes to the detection and the face-analysis
    // service and the placement follows; on a recognised photo only the new pictures are fetched
    // and the placed frames re-fitted. The progress overlay covers the window meanwhile.
    void startPeiDai(const Json& pictureName) override;
    // The placement step with the upload's answer and the two pictures (main queue).
    void placeGlasses(const FaceAnalysisReply& reply, const std::optional<Picture>& frame,
        const std::optional<Picture>& temple, const GlassesPlacement::LandmarkQuery& landmarks);
    // The re-fit with the two pictures (main queue).
    void refitGlasses(const std::optional<Picture>& frame, const std::optional<Picture>& temple);
    // The frame picture and the temple picture of imgName, or none; getImg() keeps the frame's
    // record as entity. Both wait on the network. The screen is the main thread's, so a fitting's
    // worker calls neither: it fetches from a copy of imgName and hands the record back to the main
    // queue, where entity is set.
    [[nodiscard]] std::optional<Picture> getImg();
    [[nodiscard]] std::optional<Picture> getGlassTui();
    std::shared_ptr<View> delegateView() override;

    // The drag of a placed frame: a touch that begins on a glasses view selects it, a move inside
    // the selected frame drags it. The touches stop here.
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    // The photo view's first child, back-most first, whose frame holds the point (photo view
    // coordinates).
    [[nodiscard]] std::shared_ptr<View> imagesViewContainsPoint(Point point) const;

    // Shows the banner, made once, at the bottom of the photo area (y 706; 250 before system 7.0),
    // on top of the screen's other views, with the message and "￥" + the price title.
    void showTopMessage(const std::string& message, const std::string& priceTitle);
    // The price button: the remembered route's page, or the route dialog.
    void dotoDetailWeb();
    // The route dialog's content: a heading, "不再提醒" and its switch.
    std::shared_ptr<View> createDemoView();
    // The switch: noNote := its state.
    void chooseRight(Switch& sender);

    // Asks the shop for the share text; when it arrives, opens the share sheet at `sender` with a
    // picture of the photo area.
    void SharePhoto(const std::shared_ptr<View>& sender);

private:
    [[nodiscard]] std::shared_ptr<TryGlassViewController> self();
    void presentPicker(ImagePickerSourceType sourceType);
    // Every new photograph: the placed views go, the three values reset, the photo shows.
    void takeNewPhoto(const std::optional<Picture>& picture);
    // The photo view shows `picture` at the size it is shown at (see ShownPhoto).
    void showPhoto(const std::optional<Picture>& picture);
    void dismissPopover();
    void pushProductPage(long long linkIndex);
    void openShareSheet(const Json& reply, const std::shared_ptr<View>& sender);
    // Where the touch lies in the photo view; (0, 0) without a touch or a photo view.
    [[nodiscard]] Point locationInPhoto(const TouchSet& touches) const;

    Json m_hostArr = Json::array();
    std::weak_ptr<ImageView> m_tryImgView;
    std::shared_ptr<PopoverController> m_popover;
    std::string m_imgName;
    std::string m_detailViewURl;
    std::string m_nowID;
    int32_t m_moveTag = kNoneSelectedTag;
    bool m_haShiBie = false;
    std::string m_detailUrl;
    std::shared_ptr<ImageView> m_gLeg;

    float m_faceWidth = 0;
    float m_trangle = 0;
    Point m_startPoint;
    float m_Dx = 0;
    float m_Dy = 0;
    Json m_firstCenterArr = Json::array();
    Json m_faceWArr = Json::array();
    Json m_trangArr = Json::array();
    Json m_leftWArr = Json::array();
    Json m_leftAngleArr = Json::array();
    Json m_rightWArr = Json::array();
    Json m_rightAngleArr = Json::array();
    Json m_earLArr = Json::array();
    Json m_earRArr = Json::array();
    Json m_newupleftArr = Json::array();
    Json m_newuprightArr = Json::array();
    std::shared_ptr<SmallGlassEntity> m_entity;
    std::shared_ptr<ImageView> m_glass;

    std::shared_ptr<MyHostViewController> m_hostController;
    std::shared_ptr<Button> m_titleButton;
    std::shared_ptr<Button> m_shareButton;
    std::shared_ptr<TopWarningView> m_topWarningView;
    SourceAvailability m_sourceAvailable = &ImagePickerController::isSourceTypeAvailable;
    std::shared_ptr<ShareSheet> m_shareSheet;
    // A photo handed back while another screen was on top waits here for the editor.
    bool m_editorPending = false;
    // The new photograph at its full size until the editor takes it; the photo view shows a
    // smaller copy.
    std::optional<Picture> m_photoForEditor;
};
