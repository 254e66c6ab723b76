#pragma once

#include <QColor>

#include <string>

enum class FrameShape { Round, Rectangle, CatEye, Aviator, Browline, Rimless };

enum class FrameMaterial { Acetate, Metal };

enum class LensTint { Clear, Sun };

// The colour of a frame: a base with a lighter and a darker shade for the sheen, and for acetate
// optionally a tortoiseshell mottle.
struct FrameFinish {
    QColor base;
    QColor light;
    QColor dark;
    FrameMaterial material = FrameMaterial::Acetate;
    bool tortoise = false;
};

// Everything that decides how one frame of the sample shop looks.
struct FrameStyle {
    FrameShape shape = FrameShape::Round;
    FrameFinish finish;
    LensTint lens = LensTint::Clear;

    // The style of the frame whose grid picture path is `picture`. The kind word in the file name
    // ("quankuang" full rim, "bankuang" half rim, "wukuang" rimless, "taiyangjing" sunglasses)
    // picks the shape family; `ordinal` (the frame's position among frames of that family) varies
    // shape and colour, so the result depends on nothing but the two arguments.
    static FrameStyle forPicture(const std::string& picture, int ordinal);
    // The family key used to count ordinals: frames of one family share it.
    static std::string familyOf(const std::string& picture);
};
