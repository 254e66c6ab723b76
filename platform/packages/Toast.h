#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// A short message on a dark rounded plate, shown over a view for a while and then faded away.
// It takes no touches, so the screen under it keeps working.
class Toast : public View {
public:
    // How long the fade at the end of a toast's time takes.
    static constexpr double kFadeDuration = 0.3;
    // Space between the plate's edge and the text.
    static constexpr double kPadding = 12;

    // Shows `text` in `view`, centred on `center` (in the view's bounds coordinates), for `duration`
    // seconds of the run loop's clock; the fade falls inside that time and the toast leaves the
    // view when it is over.
    static std::shared_ptr<Toast> show(const std::shared_ptr<View>& view, std::string text, double duration,
        Point center);

    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] const Font& font() const { return m_font; }

    void drawContent(Canvas& canvas) override;

    Toast(std::string text, double duration);

private:
    void scheduleEnd();

    std::string m_text;
    double m_duration;
    Font m_font;
};
