/*
 * Checks the starting crop rectangle for several picture shapes and for no picture. It also checks
 * the try-on crop aspect, which keeps a rectangle's origin and width and sets its height to 0.875
 * of the width.
 */
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tryon/FaceplateCrop.h"

namespace {

struct CropCase {
    std::optional<Size> picture;
    Rect initial;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const CropCase& c, std::ostream* out)
{
    *out << (c.picture ? std::to_string(int(c.picture->width)) + "x" + std::to_string(int(c.picture->height)) : std::string("no picture"));
}

class InitialCropTest : public testing::TestWithParam<CropCase> { };

TEST_P(InitialCropTest, TheRectangleStartsAtTheCornerOfTheCentredSquare)
{
    const Rect rect = FaceplateCrop::initialCropRect(GetParam().picture);
    EXPECT_DOUBLE_EQ(rect.origin.x, GetParam().initial.origin.x);
    EXPECT_DOUBLE_EQ(rect.origin.y, GetParam().initial.origin.y);
    EXPECT_DOUBLE_EQ(rect.size.width, GetParam().initial.size.width);
    EXPECT_DOUBLE_EQ(rect.size.height, GetParam().initial.size.height);
}

// Worked cases: 1000x2000 centres a 1000 square at y 500 and keeps 875 of its height. 2000x1000
// centres it at x 500 and widens it to 1000/0.875. A square picture keeps the whole square, and no
// picture gives an empty rectangle at the origin.
INSTANTIATE_TEST_SUITE_P(Pictures, InitialCropTest,
    testing::Values(CropCase { Size { 1000, 2000 }, Rect::make(0, 500, 1000, 875) },
        CropCase { Size { 2000, 1000 }, Rect::make(500, 0, 1000 / 0.875, 1000) },
        CropCase { Size { 1000, 1000 }, Rect::make(0, 0, 1000, 1000) },
        CropCase { Size { 500, 375 }, Rect::make(62.5, 0, 375 / 0.875, 375) },
        CropCase { std::nullopt, Rect::make(0, 0, 0, 0) }));

TEST(FaceplateAspectTest, KeepsOriginAndWidthAndTakesSevenEighthsOfTheWidthAsHeight)
{
    const ImageCropAspect aspect = FaceplateCrop::faceplateAspect();
    EXPECT_EQ(aspect.title, "试戴比例");
    ASSERT_TRUE(aspect.apply);
    // A width of 300 gives a height of 300 × 0.875 = 262.5.
    EXPECT_EQ(aspect.apply(Rect::make(10, 20, 300, 100), Size { 1000, 1000 }), Rect::make(10, 20, 300, 262.5));
    // The picture's size plays no part: a width of 768 gives 672 even on a 768x1024 picture.
    EXPECT_EQ(aspect.apply(Rect::make(0, 0, 768, 768), Size { 768, 1024 }), Rect::make(0, 0, 768, 672));
}

} // namespace
