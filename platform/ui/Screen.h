#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

enum class UserInterfaceIdiom { Phone, Pad };

// The device's screen and system: an upright tablet of 768 x 1024 points at two pixels a point.
// Tests may set another system version to reach the older layouts.
class Screen {
public:
    static Screen& mainScreen();

    [[nodiscard]] Rect bounds() const { return Rect::make(0, 0, 768, 1024); }
    [[nodiscard]] double scale() const { return 2; }
    [[nodiscard]] UserInterfaceIdiom userInterfaceIdiom() const { return UserInterfaceIdiom::Pad; }

    // The system version text, "7.0" unless set.
    [[nodiscard]] const std::string& systemVersion() const { return m_systemVersion; }
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    // The version text read as a number the way a C string-to-double reads it ("6.1" -> 6.1,
    // "7.0.3" -> 7.0, anything else 0).
    [[nodiscard]] double systemVersionNumber() const;
    // 7.0 and later: content runs under the status and navigation bars.
    [[nodiscard]] bool isSevenOrLater() const { return systemVersionNumber() >= 7.0; }

private:
    Screen() = default;
    std::string m_systemVersion = "7.0";
};
