#include "platform/graphics/Font.h"

#include "platform/graphics/QtBridge.h"

namespace {

// The one family every design family draws with: it has Latin and Chinese glyphs and is the
// font the machine set-up installs. Bold is drawn by weight.
constexpr const char* kInstalledFamily = "WenQuanYi Micro Hei";
constexpr const char* kSystemFamily = "System";

}

Font::Font(std::string family, double pointSize, Weight weight)
    : m_family(std::move(family))
    , m_pointSize(pointSize)
    , m_weight(weight)
{
}

Font Font::named(std::string_view family, double pointSize)
{
    // Family names ending in "-Bold" ("Helvetica-Bold") ask for the bold face.
    const bool bold = family.ends_with("-Bold") || family.ends_with("-bold");
    return Font(std::string(family), pointSize, bold ? Weight::Bold : Weight::Regular);
}

Font Font::systemFont(double pointSize) { return Font(kSystemFamily, pointSize, Weight::Regular); }

Font Font::boldSystemFont(double pointSize) { return Font(kSystemFamily, pointSize, Weight::Bold); }

Font Font::withSize(double pointSize) const { return Font(m_family, pointSize, m_weight); }

std::string Font::resolvedFamily() const { return kInstalledFamily; }

double Font::lineHeight() const { return QFontMetricsF(QtBridge::qFont(*this), QtBridge::measuringDevice()).lineSpacing(); }

double Font::ascender() const { return QFontMetricsF(QtBridge::qFont(*this), QtBridge::measuringDevice()).ascent(); }

double Font::descender() const { return QFontMetricsF(QtBridge::qFont(*this), QtBridge::measuringDevice()).descent(); }
