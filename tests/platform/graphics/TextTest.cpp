/*
 * Checks fonts, text layout and drawn text. Any requested family resolves to one installed family.
 * Bold can come from a factory or from the name. The tests cover line heights, measuring, wrapping
 * by word, by character and between Chinese glyphs, line limits with each truncation mode, and
 * alignment. Drawn output is checked by rendering with drawLabel onto a white background, then
 * comparing the box that inkBox finds around dark pixels with the measured layout.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"

namespace {

// The box of the pixels that differ from the white background, or an empty rect.
Rect inkBox(const PixelBuffer& pixels, int* inkCount = nullptr)
{
    // Minimums start past the far edge and maximums at -1, so the first ink pixel sets all four;
    // maxX staying negative means none was found.
    int minX = pixels.width, minY = pixels.height, maxX = -1, maxY = -1, count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const Rgba8 p = pixels.at(x, y);
            // Only the red channel is tested. Black ink on white lowers it, and faint antialiased
            // edges above 160 are left out of the box.
            if (p.r < 160) {
                ++count;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    if (inkCount)
        *inkCount = count;
    if (maxX < 0)
        return {};
    // The maximums are inclusive pixel indices, hence +1: ink in columns 3..7 gives width 5.
    return Rect::make(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

PixelBuffer drawLabel(std::string_view text, const Font& font, const Rect& rect, Size canvas, double scale,
    TextAlignment alignment = TextAlignment::Left, int maxLines = 0, LineBreakMode mode = LineBreakMode::TruncateTail)
{
    // Canvas size and the text rect are in points; the returned buffer is in pixels at the given
    // scale.
    ImageContext context(canvas, true, scale);
    // White is filled first so every pixel inkBox does not count as ink is background.
    context.canvas().fillRect(Rect::make(0, 0, canvas.width, canvas.height), Color::whiteColor());
    context.canvas().drawText(text, rect, font, Color::black(), alignment, maxLines, mode);
    return context.picture().pixels();
}

TEST(FontTest, EveryFamilyDrawsWithTheInstalledChineseFamily)
{
    const Font helvetica = Font::named("Helvetica", 17);
    EXPECT_EQ(helvetica.family(), "Helvetica");
    EXPECT_EQ(helvetica.pointSize(), 17);
    // Known, unknown and Latin family names all resolve to the same installed family.
    EXPECT_EQ(helvetica.resolvedFamily(), "WenQuanYi Micro Hei");
    EXPECT_EQ(Font::named("AppleGothic", 17).resolvedFamily(), helvetica.resolvedFamily());
    EXPECT_EQ(Font::named("NoSuchFamily", 17).resolvedFamily(), helvetica.resolvedFamily());
    EXPECT_TRUE(Font::boldSystemFont(12).isBold());
    // A -Bold suffix in the name makes the font bold, like boldSystemFont.
    EXPECT_TRUE(Font::named("Helvetica-Bold", 12).isBold());
    EXPECT_FALSE(Font::systemFont(12).isBold());

    // Line height grows with the size and sits a little above it.
    EXPECT_GT(helvetica.lineHeight(), 17);
    EXPECT_LT(helvetica.lineHeight(), 17 * 1.6);
    // Line height scales with point size: doubling the size doubles it to within half a point.
    EXPECT_NEAR(Font::systemFont(34).lineHeight(), 2 * Font::systemFont(17).lineHeight(), 0.5);
    // Both names resolve to the same family, so measurements match exactly.
    EXPECT_EQ(TextLayout::measure("汀溪 glasses", Font::named("AppleGothic", 15)),
        TextLayout::measure("汀溪 glasses", Font::named("Helvetica", 15)));
}

TEST(TextLayoutTest, OneLineMeasuresItsWidthAndLineHeight)
{
    const Font font = Font::systemFont(20);
    const Size size = TextLayout::measure("汀溪眼镜", font);
    // Chinese glyphs are about a square em each.
    EXPECT_GE(size.width, 4 * 20 - 4);
    EXPECT_LE(size.width, 4 * 20 + 4);
    // Height is the line height rounded up to whole points; empty text measures as zero in both
    // directions.
    EXPECT_EQ(size.height, std::ceil(font.lineHeight()));
    EXPECT_EQ(TextLayout::measure("", font), (Size{}));
    EXPECT_GT(TextLayout::measure("abc def", font).width, TextLayout::measure("abc", font).width);
}

TEST(TextLayoutTest, WrapsAtWordsOrCharactersWithinTheWidth)
{
    const Font font = Font::systemFont(16);
    // A zero height sets no height limit, so only the width of 70 limits the lines.
    const auto words = TextLayout::lines("try on glasses today", font, {70, 0}, LineBreakMode::WordWrap, 0);
    ASSERT_GE(words.size(), 3u);
    // The break falls after the last word that fits, and the trailing space is dropped.
    EXPECT_EQ(words[0].text, "try on");
    for (const auto& line : words) {
        EXPECT_LE(line.width, 70);
        EXPECT_FALSE(line.text.ends_with(" "));
    }

    // Chinese breaks between any two characters.
    const auto chinese = TextLayout::lines("汀溪眼镜店欢迎您", font, {50, 0}, LineBreakMode::WordWrap, 0);
    ASSERT_EQ(chinese.size(), 3u);
    EXPECT_EQ(chinese[0].text, "汀溪眼");

    // Character wrapping splits words; a word wider than the line is split in word mode too.
    const auto chars = TextLayout::lines("abcdefghijklmnop", font, {40, 0}, LineBreakMode::CharWrap, 0);
    const auto longWord = TextLayout::lines("abcdefghijklmnop", font, {40, 0}, LineBreakMode::WordWrap, 0);
    EXPECT_GT(chars.size(), 2u);
    // A word wider than the line falls back to character breaks, so both modes give the same
    // number of lines.
    ASSERT_EQ(longWord.size(), chars.size());
    std::string joined;
    for (const auto& line : chars) {
        EXPECT_LE(line.width, 40);
        joined += line.text;
    }
    EXPECT_EQ(joined, "abcdefghijklmnop");

    const Size measured = TextLayout::measure("汀溪眼镜店欢迎您", font, {50, 0});
    // Three lines' height, rounded up once for the whole block rather than per line.
    EXPECT_EQ(measured.height, std::ceil(3 * font.lineHeight()));
    EXPECT_LE(measured.width, 50);

    // Each newline forces a break, and the empty line between two newlines is kept, giving four
    // lines.
    EXPECT_EQ(TextLayout::lines("one\ntwo\n\nthree", font, {}, LineBreakMode::WordWrap, 0).size(), 4u);
}

TEST(TextLayoutTest, LineLimitsAndTailTruncation)
{
    const Font font = Font::systemFont(16);
    const std::string text = "汀溪眼镜店欢迎您光临试戴";

    // Only about three glyphs fit in 60 points, so the one allowed line ends with an ellipsis in
    // place of the rest.
    const auto one = TextLayout::lines(text, font, {60, 0}, LineBreakMode::TruncateTail, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].text.ends_with("…"));
    EXPECT_TRUE(one[0].text.starts_with("汀"));
    EXPECT_LE(one[0].width, 60);

    const auto two = TextLayout::lines(text, font, {60, 0}, LineBreakMode::TruncateTail, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[0].text.ends_with("…"));
    EXPECT_TRUE(two[1].text.ends_with("…"));

    // The height allows two lines.
    const auto byHeight = TextLayout::lines(text, font, {60, font.lineHeight() * 2.5}, LineBreakMode::TruncateTail, 0);
    EXPECT_EQ(byHeight.size(), 2u);

    // Word wrapping cuts without an ellipsis; text that fits is never truncated.
    const auto cut = TextLayout::lines(text, font, {60, 0}, LineBreakMode::WordWrap, 1);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_FALSE(cut[0].text.ends_with("…"));
    EXPECT_EQ(TextLayout::lines("汀溪", font, {60, 0}, LineBreakMode::TruncateTail, 1)[0].text, "汀溪");

    // Head truncation keeps the end of the text and puts the ellipsis first.
    const auto head = TextLayout::lines(text, font, {60, 0}, LineBreakMode::TruncateHead, 1);
    EXPECT_TRUE(head[0].text.starts_with("…"));
    EXPECT_TRUE(head[0].text.ends_with("戴"));
}

struct UnbrokenLineCase {
    const char* name;
    const char* text;
    double points;
};

class UnbrokenLineTest : public testing::TestWithParam<UnbrokenLineCase> { };

// A line that fits is laid out the same, whatever the mode, line limit or width limit (none, or
// roomy): nothing is truncated and the width is the plain width.
TEST_P(UnbrokenLineTest, MeasuresTheSameInEveryMode)
{
    const auto& param = GetParam();
    const Font font = Font::systemFont(param.points);
    const Size plain = TextLayout::measure(param.text, font);
    // lineWidth rounded up to whole points. Subtracting 1e-9 keeps a width that is whole except
    // for rounding from going up a further point.
    EXPECT_EQ(plain.width, std::ceil(TextLayout::lineWidth(param.text, font) - 1e-9));
    const LineBreakMode modes[] = {LineBreakMode::WordWrap, LineBreakMode::CharWrap, LineBreakMode::Clip,
        LineBreakMode::TruncateHead, LineBreakMode::TruncateTail, LineBreakMode::TruncateMiddle};
    for (LineBreakMode mode : modes) {
        // No constraint, one point to spare, and a large box; none of them may change the layout.
        for (Size constraint : {Size {}, Size {plain.width + 1, 0}, Size {768, 1024}}) {
            for (int maxLines : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", width "
                                                << constraint.width << ", lines " << maxLines);
                EXPECT_EQ(TextLayout::measure(param.text, font, constraint, mode, maxLines), plain);
                const auto lines = TextLayout::lines(param.text, font, constraint, mode, maxLines);
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].text, param.text);
            }
        }
    }
}

// The third argument names each instance after its case, so failures read as
// Lines/UnbrokenLineTest.MeasuresTheSameInEveryMode/mixed.
INSTANTIATE_TEST_SUITE_P(Lines, UnbrokenLineTest,
    testing::Values(UnbrokenLineCase {"loadingMessage", "正在努力加载中...", 25},
        UnbrokenLineCase {"mixed", "汀溪 glasses 2013", 17}, UnbrokenLineCase {"latinDots", "Loading..", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayoutTest, LeftOverLinesWithoutAWidthLimitAreNotShortened)
{
    const Font font = Font::systemFont(16);
    // With no width limit, the line limit of 2 folds the remaining text into the last line.
    const auto lines = TextLayout::lines("one\ntwo\nthree...", font, {}, LineBreakMode::TruncateTail, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one");
    // The rest runs on in the last line; with no limit on the width it all fits.
    EXPECT_EQ(lines[1].text, "two three...");
}

TEST(TextDrawingTest, ChineseLabelDrawsGlyphsInsideItsMeasuredBox)
{
    const Font font = Font::named("AppleGothic", 20);
    const std::string text = "汀溪眼镜";
    const Size size = TextLayout::measure(text, font);
    // At scale 2, the ink box in pixels is compared with the point rect times 2.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const PixelBuffer pixels = drawLabel(text, font, Rect::make(10, 5, size.width, size.height), {120, 40}, scale);
        int ink = 0;
        const Rect box = inkBox(pixels, &ink);
        ASSERT_FALSE(box.isEmpty());
        // Real glyphs, not a box or a stray line.
        EXPECT_GT(ink, 150 * scale * scale);
        // One point of slack on each side for antialiased edges.
        const Rect allowed = Rect::make(10, 5, size.width, size.height).insetBy(-1, -1);
        EXPECT_GE(box.minX(), allowed.minX() * scale);
        EXPECT_LE(box.maxX(), allowed.maxX() * scale);
        EXPECT_GE(box.minY(), allowed.minY() * scale);
        EXPECT_LE(box.maxY(), allowed.maxY() * scale);
        // The glyphs fill most of the measured width.
        EXPECT_GT(box.width(), 0.8 * size.width * scale);
    }
}

TEST(TextDrawingTest, AlignmentAndLinesFollowTheLayout)
{
    const Font font = Font::systemFont(16);
    const Rect rect = Rect::make(0, 0, 200, 100);
    const Rect right = inkBox(drawLabel("汀溪", font, rect, {200, 100}, 1, TextAlignment::Right));
    const Rect center = inkBox(drawLabel("汀溪", font, rect, {200, 100}, 1, TextAlignment::Center));
    // Two glyphs of about 16 points each, right-aligned in 200, begin near 168, well past 160.
    EXPECT_GT(right.minX(), 160);
    EXPECT_NEAR(center.midX(), 100, 3);

    // Twelve glyphs in a 60-point width with a limit of two lines: the ink stays within the width
    // and within two line heights.
    const Rect twoLines = inkBox(drawLabel("汀溪眼镜店欢迎您光临试戴", font, Rect::make(0, 0, 60, 100), {200, 100}, 1,
        TextAlignment::Left, 2, LineBreakMode::TruncateTail));
    EXPECT_LE(twoLines.maxX(), 61);
    EXPECT_GT(twoLines.height(), font.lineHeight());
    EXPECT_LE(twoLines.maxY(), 2 * font.lineHeight() + 1);
}

}
