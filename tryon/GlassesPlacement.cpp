/*
 * Places glasses on each face of a face-analysis reply. For each face it checks the glasses
 * attribute and the eye points, then sizes an image view from the eye distance and centres and
 * tilts it along the eyes. It records the rotated rim corners and the face values in the screen's
 * per-face lists. It then asks the landmark query for ear points and adds a temple or a
 * placeholder for each side. All lists are cleared first and get one entry per placed face, so
 * entry i belongs to the glasses view tagged i.
 */
#include "tryon/GlassesPlacement.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "services/KQUtil.h"
#include "tryon/CornerRotation.h"
#include "tryon/FaceListEntry.h"
#include "tryon/ImageGetPixelColor.h"
#include "tryon/ServicePoint.h"
#include "tryon/SlopeAngle.h"
#include "tryon/TemplePlacement.h"
#include "tryon/TryGlassViewController.h"

namespace {

using Side = TemplePlacement::Side;

// A shared null, returned by reference for every missing member.
const Json kNothing;

// `value`[key] when `value` is an object holding it, else null.
const Json& member(const Json& value, const char* key)
{
    if (!value.is_object())
        return kNothing;
    const auto found = value.find(key);
    return found == value.end() ? kNothing : *found;
}

bool isText(const Json& value, const char* text)
{
    return value.is_string() && value.get_ref<const std::string&>() == text;
}

// The leading integer of the value's text form, as the platform reads a number from a text.
int leadingInteger(const Json& value)
{
    // strtol reads the leading digits of the text form, giving 0 when there are none; the result
    // is clamped into int range.
    const std::string text = JsonText::describe(value);
    errno = 0;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
}

void showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    AlertView::create(title, message, {}, button)->show();
}

// The landmark queries of one placement. They wait on the main thread, so once one has failed (a
// dead or silent service, most likely) the others are not asked: the faces left get no temples,
// and the placement costs one time-out, not one per face.
class LandmarkQueries {
public:
    explicit LandmarkQueries(const GlassesPlacement::LandmarkQuery& query) : m_query(query) { }

    std::optional<Json> ask(const std::string& faceId)
    {
        if (!m_query || m_failed)
            return std::nullopt;
        auto answer = m_query(faceId);
        // Sticks once set: after one failed answer, every later ask returns none without calling
        // the query.
        m_failed = !answer;
        return answer;
    }

private:
    // A reference: the query object must outlive this holder, as place's parameter does.
    const GlassesPlacement::LandmarkQuery& m_query;
    bool m_failed = false;
};

// Both ear points of the face's first landmark result, or none when the query failed or the
// answer lacks one: a temple aimed at a made-up point would cross the photo.
std::optional<std::pair<Point, Point>> earPoints(LandmarkQueries& landmarks, const Json& face)
{
    const Json& faceId = member(face, "face_id");
    if (!faceId.is_string())
        return std::nullopt;
    const auto answer = landmarks.ask(faceId.get<std::string>());
    if (!answer)
        return std::nullopt;
    const Json& results = member(*answer, "result");
    // Only the first landmark result is read.
    if (!results.is_array() || results.empty())
        return std::nullopt;
    const Json& landmark = member(results.front(), "landmark");
    const auto left = ServicePoint::converted(landmark, "contour_left1");
    const auto right = ServicePoint::converted(landmark, "contour_right1");
    if (!left || !right)
        return std::nullopt;
    return std::pair { *left, *right };
}

// The rim corners of the unrotated glasses view, in photo-view coordinates.
struct RimCorners {
    Point upperLeft;
    Point upperRight;
    Point lowerLeft;
    Point lowerRight;
};

RimCorners scanCorners(const Picture& frame, const Rect& viewFrame)
{
    // The pixel scan gives points within the view's size; adding the frame origin moves them into
    // photo coordinates.
    const auto at = [&](Point p) { return Point { p.x + viewFrame.origin.x, p.y + viewFrame.origin.y }; };
    return { at(ImageGetPixelColor::getPixelPointInImageLeft(frame, viewFrame.size)),
        at(ImageGetPixelColor::getPixelPointInImageRight(frame, viewFrame.size)),
        at(ImageGetPixelColor::getPixelPointInImageLowLeft(frame, viewFrame.size)),
        at(ImageGetPixelColor::getPixelPointInImageLowRight(frame, viewFrame.size)) };
}

// A temple from `corner` to `ear`, or the placeholder in the ear list when the ear lies inside.
void placeTemple(TryGlassViewController& screen, View& photo, int glassesTag, Side side, Point corner,
    float lowerY, const std::optional<Point>& ear, const std::optional<Picture>& temple)
{
    Json& ears = side == Side::Left ? screen.earLArr() : screen.earRArr();
    if (!ear || !temple || !TemplePlacement::earOutside(corner, *ear, side)) {
        // A placeholder still fills the ear list, keeping one entry per placed face.
        ears.push_back(FaceListEntry::kPlaceholder);
        return;
    }
    ears.push_back(FaceListEntry::pointText(*ear));
    auto view = ImageView::create(TemplePlacement::pictureFor(*temple, side));
    view->setTag(TemplePlacement::tagFor(glassesTag, side));
    // The temple's height is the drop from the upper rim corner to the lower one on the same side.
    TemplePlacement::layOut(*view, corner, *ear, static_cast<float>(lowerY - corner.y), side,
        TemplePlacement::Divisor::Exact);
    photo.addSubview(view);
}

void resetLists(TryGlassViewController& screen)
{
    // Emptied before every placement, so index i always means the face tagged i.
    for (Json* list : { &screen.firstCenterArr(), &screen.faceWArr(), &screen.trangArr(), &screen.leftWArr(),
             &screen.leftAngleArr(), &screen.rightWArr(), &screen.rightAngleArr(), &screen.earLArr(),
             &screen.earRArr(), &screen.newupleftArr(), &screen.newuprightArr() })
        *list = Json::array();
}

void placeFace(TryGlassViewController& screen, View& photo, const Json& face, int tag, Point left, Point right,
    const Picture& frame, const std::optional<Picture>& temple, LandmarkQueries& landmarks)
{
    auto glass = ImageView::create(frame);
    screen.setGlass(glass);
    glass->setTag(tag);

    const float width = static_cast<float>((right.x - left.x) * GlassesPlacement::kWidthPerEyeDistance);
    // Keeps the picture's proportion: a 200 × 80 picture at width 150 is 60 high.
    const float height = static_cast<float>(width * (frame.size().height / frame.size().width));
    glass->setFrame(Rect::make(0, 0, width, height));
    screen.setFaceWidth(width);
    screen.faceWArr().push_back(FaceListEntry::number(width));

    const Point centre { static_cast<float>((left.x + right.x) * 0.5), static_cast<float>((left.y + right.y) * 0.5) };
    glass->setCenter(centre);
    // Scanned before the rotation is set, while frame() is still the plain upright rectangle.
    const RimCorners corners = scanCorners(frame, glass->frame());
    screen.firstCenterArr().push_back(FaceListEntry::pointText(centre));

    const float tilt = static_cast<float>(SlopeAngle::of(right.y - left.y, right.x - left.x));
    screen.setTrangle(tilt);
    screen.trangArr().push_back(FaceListEntry::number(tilt));
    glass->setTransform(AffineTransform::makeRotation(tilt));

    // The corners scanned on the upright view are turned by the same tilt so they match the
    // rotated picture.
    const Point upperLeft = CornerRotation::rotate(corners.upperLeft, centre, tilt);
    const Point upperRight = CornerRotation::rotate(corners.upperRight, centre, tilt);
    const double lowerLeftY = CornerRotation::rotate(corners.lowerLeft, centre, tilt).y;
    const double lowerRightY = CornerRotation::rotate(corners.lowerRight, centre, tilt).y;
    // After the rotation the frame is the rotated view's bounding box; corner offsets are kept
    // relative to its origin, where the drag code reads them back.
    const Point origin = glass->frame().origin;
    screen.newupleftArr().push_back(FaceListEntry::pointText({ upperLeft.x - origin.x, upperLeft.y - origin.y }));
    screen.newuprightArr().push_back(FaceListEntry::pointText({ upperRight.x - origin.x, upperRight.y - origin.y }));

    const auto ears = earPoints(landmarks, face);
    const std::optional<Point> leftEar = ears ? std::optional(ears->first) : std::nullopt;
    const std::optional<Point> rightEar = ears ? std::optional(ears->second) : std::nullopt;
    placeTemple(screen, photo, tag, Side::Left, upperLeft, static_cast<float>(lowerLeftY), leftEar, temple);
    placeTemple(screen, photo, tag, Side::Right, upperRight, static_cast<float>(lowerRightY), rightEar, temple);
    // Added after its temples, so it draws over them, while imagesViewContainsPoint, scanning back
    // to front, meets the temples first.
    photo.addSubview(glass);
}

} // namespace

std::string GlassesPlacement::guessMessage(const Json& face)
{
    const Json& attribute = member(face, "attribute");
    // Only the exact text "Male" picks the first word; any other or missing value picks the
    // second.
    const std::string sex = isText(member(member(attribute, "gender"), "value"), "Male") ? "男" : "女";
    const int age = leadingInteger(member(member(attribute, "age"), "value"));
    return "我猜您是" + sex + "孩子\n我猜您的年龄是" + std::to_string(age) + "岁左右\n我猜的对不对呀？";
}

void GlassesPlacement::place(TryGlassViewController& screen, const FaceAnalysisReply& reply, const std::optional<Picture>& frame,
    const std::optional<Picture>& temple, const LandmarkQuery& landmarks)
{
    const auto screenView = screen.view();
    const auto photo = screen.tryImgView();
    // A picture with a zero side cannot give a height ratio, so it counts as no frame.
    const bool framed = frame && frame->size().width > 0 && frame->size().height > 0;
    if (!reply.success) {
        KQUtil::removeProgressHUB(screenView);
        showAlert(kFailureTitle + reply.errorMessage, "", kFailureButton);
    } else if (framed && photo) {
        const Json& faces = member(reply.content, "face");
        const std::size_t listed = faces.is_array() ? faces.size() : 0;
        // Every face costs a landmark query on the main thread, views and an alert: a reply decides
        // how many faces it lists, not how much work the placement does.
        const std::size_t count = std::min(listed, kMaxFacesPerPhoto);
        if (listed > count) {
            Log::write("GlassesPlacement: the reply lists " + std::to_string(listed) + " faces; the first "
                + std::to_string(count) + " are placed, the other " + std::to_string(listed - count) + " left out");
        }
        resetLists(screen);
        LandmarkQueries queries(landmarks);
        int skipped = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Json& face = faces[i];
            const Json& attribute = member(face, "attribute");
            // Only faces whose glasses attribute is exactly "None" are placed; any other value, a
            // missing one included, gets the glasses alert and no entry in the lists.
            if (!isText(member(member(attribute, "glass"), "value"), "None")) {
                KQUtil::removeProgressHUB(screenView);
                showAlert("", kGlassesMessage, kGlassesButton);
                // Each skipped face lowers the tags after it: if face 0 is skipped and face 1
                // placed, face 1 gets tag 1 − 1 = 0, matching its list entries.
                --skipped;
                continue;
            }
            const Json& position = member(face, "position");
            const auto left = ServicePoint::converted(position, "eye_left");
            const auto right = ServicePoint::converted(position, "eye_right");
            // Faces without both eye points are skipped silently.
            if (!left || !right) {
                --skipped;
                continue;
            }
            placeFace(screen, *photo, face, static_cast<int>(i) + skipped, *left, *right, *frame, temple, queries);
            // The progress HUD is removed before every alert.
            KQUtil::removeProgressHUB(screenView);
            showAlert(kGuessTitle, guessMessage(face), kGuessButton);
        }
        // Set after any successful reply with a frame and a photo view, even when no face was
        // placed.
        screen.setHaShiBie(true);
    }
    // Removed in every case, also when the reply succeeded without a usable frame or photo view.
    KQUtil::removeProgressHUB(screenView);
    // The toast follows any reply, failed ones included, whose content lists no faces.
    const Json& faces = member(reply.content, "face");
    if (!faces.is_array() || faces.empty())
        KQUtil::toast(kNoFaceToast, screenView);
}
