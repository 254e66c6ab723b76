#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TryOnScreenFixture.h"
#include "platform/packages/Toast.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "tryon/FaceListEntry.h"
#include "tryon/GlassesPlacement.h"

// The try-on screen on show, with helpers that speak the face-analysis service's answers in points
// of the photo view and read back what the fitting put up: views by tag, alerts, toasts.
class FittingTest : public TryOnScreenTest {
protected:
    struct Face {
        Point leftEye;
        Point rightEye;
        std::string glass = "None";
        Json age = 23;
        Json gender = "Male";
    };
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
        bool operator==(const Alert&) const = default;
    };

    void SetUp() override
    {
        TryOnScreenTest::SetUp();
        open();
        if (auto sheet = ActionSheet::visibleSheet())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        ASSERT_TRUE(screen->tryImgView());
    }

    void TearDown() override
    {
        takeAlerts();
        TryOnScreenTest::TearDown();
    }

    // The service's percentages for a point of the photo view.
    static Json position(Point point)
    {
        return { { "x", point.x / 768 * 100 }, { "y", point.y / 672 * 100 } };
    }

    static Json faceJson(const Face& face, const std::string& faceId)
    {
        return { { "face_id", faceId },
            { "attribute",
                { { "age", { { "value", face.age }, { "range", 5 } } },
                    { "gender", { { "value", face.gender }, { "confidence", 99.1 } } },
                    { "glass", { { "value", face.glass }, { "confidence", 98.0 } } } } },
            { "position",
                { { "eye_left", position(face.leftEye) }, { "eye_right", position(face.rightEye) },
                    { "center", position({ (face.leftEye.x + face.rightEye.x) / 2, face.leftEye.y }) } } },
            { "tag", "" } };
    }

    static FaceAnalysisReply reply(const std::vector<Face>& faces)
    {
        Json list = Json::array();
        for (std::size_t i = 0; i < faces.size(); ++i)
            list.push_back(faceJson(faces[i], "face" + std::to_string(i)));
        return { true, { { "face", list }, { "img_id", "ab12" }, { "img_width", 77 }, { "img_height", 67 } }, 0, "" };
    }

    // Answers every landmark query with these ear points, keyed by face identifier ("face<i>").
    static GlassesPlacement::LandmarkQuery ears(std::vector<std::pair<Point, Point>> points)
    {
        return [points](const std::string& faceId) -> std::optional<Json> {
            const std::size_t i = std::stoul(faceId.substr(4));
            if (i >= points.size())
                return std::nullopt;
            Json landmark { { "contour_left1", position(points[i].first) },
                { "contour_right1", position(points[i].second) } };
            return Json { { "result", Json::array({ { { "face_id", faceId }, { "landmark", landmark } } }) } };
        };
    }

    // A frame picture: transparent, with an opaque band over every column from row `top` to row
    // `bottom`, so its rim corners lie at those rows of columns 0 and width - 1.
    static Picture frame(int width = 400, int height = 160, int top = 10, int bottom = 150, Rgba8 colour = { 200, 30, 30, 255 })
    {
        PixelBuffer pixels(width, height);
        pixels.fill(Rect::make(0, top, width, bottom - top + 1), colour);
        return Picture::fromPixels(pixels);
    }

    static Picture temple()
    {
        PixelBuffer pixels(60, 8);
        pixels.fill(Rect::make(0, 0, 60, 8), { 20, 20, 200, 255 });
        return Picture::fromPixels(pixels);
    }

    [[nodiscard]] std::shared_ptr<ImageView> withTag(int tag) const
    {
        for (const auto& child : screen->tryImgView()->subviews())
            if (child->tag() == tag)
                return std::dynamic_pointer_cast<ImageView>(child);
        return nullptr;
    }

    [[nodiscard]] std::vector<int> tags() const
    {
        std::vector<int> found;
        for (const auto& child : screen->tryImgView()->subviews())
            found.push_back(child->tag());
        return found;
    }

    // Every alert up or waiting, in the order shown; each is closed as it is read.
    static std::vector<Alert> takeAlerts()
    {
        std::vector<Alert> taken;
        while (auto alert = AlertView::visibleAlert()) {
            taken.push_back({ alert->title(), alert->message(), alert->buttonTitleAtIndex(0) });
            alert->dismissWithClickedButtonIndex(0, false);
        }
        return taken;
    }

    [[nodiscard]] std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        for (const auto& child : screen->view()->subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(child))
                texts.push_back(toast->text());
        return texts;
    }

    [[nodiscard]] bool overlayUp() const { return !ProgressOverlay::allOverlays(*window).empty(); }

    void place(const FaceAnalysisReply& answer, const std::vector<std::pair<Point, Point>>& earPoints,
        std::optional<Picture> framePicture = frame(), std::optional<Picture> templePicture = temple())
    {
        screen->placeGlasses(answer, framePicture, templePicture, ears(earPoints));
    }

    static void expectNear(Point actual, Point expected, double tolerance = 1e-3)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    static Point pointAt(const Json& list, std::size_t index)
    {
        return FaceListEntry::pointAt(list, index).value_or(Point { -1, -1 });
    }

    // A point of the photo view in window coordinates.
    [[nodiscard]] Point inWindow(Point point) const { return screen->tryImgView()->convertPointToView(point, nullptr); }
    void touch(Point photoPoint, TouchPhase phase) { window->sendTouch(inWindow(photoPoint), phase); }
};
