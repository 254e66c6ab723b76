/*
 * Maps a grid picture's path and its position within its family to a FrameStyle, with no other
 * input, so the same picture always gets the same frame. Two fixed palettes, seven acetate and
 * three metal finishes, are built once as function-local statics and indexed by the ordinal modulo
 * their size. familyOf picks the family by keyword, and forPicture turns family and ordinal into
 * shape, finish and lens tint.
 */
#include "tools/picture_generator/FrameStyle.h"

#include <array>

namespace {

// Only acetate finishes can carry the tortoise mottle; metal() always passes false.
FrameFinish acetate(QColor base, QColor light, QColor dark, bool tortoise = false)
{
    return FrameFinish { base, light, dark, FrameMaterial::Acetate, tortoise };
}

FrameFinish metal(QColor base, QColor light, QColor dark)
{
    return FrameFinish { base, light, dark, FrameMaterial::Metal, false };
}

const std::array<FrameFinish, 7>& acetateFinishes()
{
    // forPicture picks by index, so reordering these entries changes which colour each existing
    // frame gets.
    static const std::array<FrameFinish, 7> finishes = {
        acetate(QColor(28, 28, 32), QColor(92, 92, 102), QColor(8, 8, 10)),           // gloss black
        acetate(QColor(112, 62, 26), QColor(196, 132, 62), QColor(52, 24, 10), true), // tortoiseshell
        acetate(QColor(122, 24, 44), QColor(196, 74, 96), QColor(64, 8, 20)),         // wine
        acetate(QColor(30, 52, 104), QColor(86, 118, 186), QColor(12, 22, 52)),       // navy
        acetate(QColor(86, 90, 96), QColor(156, 162, 170), QColor(40, 42, 46)),       // slate grey
        acetate(QColor(196, 120, 132, 225), QColor(240, 190, 198, 225), QColor(150, 78, 92, 225)), // rose crystal
        acetate(QColor(38, 92, 78), QColor(98, 160, 140), QColor(14, 46, 38)),        // forest green
    };
    return finishes;
}

const std::array<FrameFinish, 3>& metalFinishes()
{
    static const std::array<FrameFinish, 3> finishes = {
        metal(QColor(196, 156, 72), QColor(250, 228, 160), QColor(124, 90, 30)),  // gold
        metal(QColor(170, 174, 182), QColor(244, 246, 250), QColor(98, 102, 110)), // silver
        metal(QColor(74, 78, 86), QColor(150, 156, 166), QColor(34, 36, 40)),      // gunmetal
    };
    return finishes;
}

bool contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

std::string FrameStyle::familyOf(const std::string& picture)
{
    // Order matters: "bankuang" and "wukuang" both end in "kuang".
    for (const char* family : { "bankuang", "wukuang", "quankuang", "taiyangjing" }) {
        if (contains(picture, family))
            return family;
    }
    return "other";
}

FrameStyle FrameStyle::forPicture(const std::string& picture, int ordinal)
{
    const std::string family = familyOf(picture);
    const auto& acetates = acetateFinishes();
    const auto& metals = metalFinishes();
    // A negative ordinal is folded to its absolute value, so -3 and 3 give the same frame.
    const auto n = static_cast<std::size_t>(ordinal < 0 ? -ordinal : ordinal);

    FrameStyle style;
    if (family == "bankuang") {
        style.shape = FrameShape::Browline;
        // Browlines come in both materials: metal ones get a metal brow.
        style.finish = n % 3 == 2 ? metals[(n / 3) % metals.size()] : acetates[(n * 2) % acetates.size()];
    } else if (family == "wukuang") {
        style.shape = FrameShape::Rimless;
        style.finish = metals[n % metals.size()];
    } else if (family == "taiyangjing") {
        // Even n is a metal aviator, metals[(n / 2) % 3]; odd n is an acetate rectangle at (n / 2
        // * 3) % 7, so n = 3 gives index 3, navy.
        style.shape = n % 2 == 0 ? FrameShape::Aviator : FrameShape::Rectangle;
        style.finish = n % 2 == 0 ? metals[(n / 2) % metals.size()] : acetates[(n / 2 * 3) % acetates.size()];
        style.lens = LensTint::Sun;
    } else {
        static constexpr std::array<FrameShape, 5> shapes = {
            FrameShape::Round, FrameShape::Rectangle, FrameShape::CatEye, FrameShape::Aviator, FrameShape::Rectangle,
        };
        // Rectangle appears twice in the cycle of five, so it is the most frequent shape here.
        style.shape = shapes[n % shapes.size()];
        if (style.shape == FrameShape::Aviator)
            style.finish = metals[(n / shapes.size()) % metals.size()];
        else
            // A stride coprime to the palette size walks every colour before one repeats, and the
            // shape cycle of five keeps neighbours apart.
            style.finish = acetates[(n * 3) % acetates.size()];
        // Every third round frame is a thin metal one.
        if (style.shape == FrameShape::Round && n % 3 == 1)
            style.finish = metals[n % metals.size()];
    }
    return style;
}
