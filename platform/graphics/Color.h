/*
 * A plain RGBA value with named constructors; a default Color is transparent black, which isClear
 * reports as clear.
 */
#pragma once

// A colour in device RGB, components 0..1, not premultiplied.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color rgb(double red, double green, double blue, double alpha = 1) { return {red, green, blue, alpha}; }
    static Color rgb255(double red, double green, double blue, double alpha = 1)
    {
        // Only the colour channels are divided; alpha stays on the 0..1 scale, so rgb255(255, 0,
        // 0, 0.5) is half-transparent red.
        return {red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    static Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }
    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }

    [[nodiscard]] bool isClear() const { return alpha <= 0; }
    [[nodiscard]] Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

    bool operator==(const Color&) const = default;
};
