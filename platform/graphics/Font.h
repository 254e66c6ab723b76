#pragma once

#include <string>
#include <string_view>

// A font by the design's family name and size in points. Every family draws with one installed
// family that has the Chinese glyphs, so measurements are the same on every machine.
class Font {
public:
    enum class Weight { Regular, Bold };

    static Font named(std::string_view family, double pointSize);
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    // The family as asked for ("Helvetica", "AppleGothic").
    [[nodiscard]] const std::string& family() const { return m_family; }
    // The installed family that draws it.
    [[nodiscard]] std::string resolvedFamily() const;
    [[nodiscard]] double pointSize() const { return m_pointSize; }
    [[nodiscard]] Weight weight() const { return m_weight; }
    [[nodiscard]] bool isBold() const { return m_weight == Weight::Bold; }
    [[nodiscard]] Font withSize(double pointSize) const;

    // Distance from one baseline to the next, in points.
    [[nodiscard]] double lineHeight() const;
    [[nodiscard]] double ascender() const;
    [[nodiscard]] double descender() const;

    bool operator==(const Font&) const = default;

private:
    Font(std::string family, double pointSize, Weight weight);

    std::string m_family;
    double m_pointSize = 17;
    Weight m_weight = Weight::Regular;
};
