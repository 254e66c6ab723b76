#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

enum class TextAlignment { Left, Center, Right };

// Breaks text into lines the way labels show it. Measuring and drawing both use it, so what is
// measured is what is drawn. Fonts and text belong to the main thread: the first use makes the
// application object Qt needs for fonts, unless the program has made its own.
class TextLayout {
public:
    struct Line {
        std::string text;
        double width = 0;
    };

    // The lines for `text` within `constraint` (a zero or negative width or height: no limit) and
    // `maxLines` (0: any). Wrapping modes break at words or characters and cut what does not fit;
    // the truncating modes and Clip wrap at words too when more than one line is allowed, and the
    // truncating ones put "…" into the last line shown when text is left over.
    static std::vector<Line> lines(std::string_view text, const Font& font, Size constraint, LineBreakMode mode,
        int maxLines);

    // The size of the laid-out text in points, rounded up to whole points.
    static Size measure(std::string_view text, const Font& font, Size constraint = {},
        LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);

    // The size of lines already laid out within `constraint`, as measure() gives it.
    static Size extent(const std::vector<Line>& laidOut, const Font& font, Size constraint);

    // The width of one line of text, unbroken.
    static double lineWidth(std::string_view text, const Font& font);
};
