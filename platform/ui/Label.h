#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

// Shows text: one line by default, cut at the tail with an ellipsis; the lines laid out are centred
// vertically in the bounds. Takes no touches.
class Label : public View {
public:
    explicit Label(Rect frame = {});
    static std::shared_ptr<Label> create(Rect frame = {});
    static std::shared_ptr<Label> create(Rect frame, std::string text);

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(std::string text);
    [[nodiscard]] const Font& font() const { return m_font; }
    void setFont(Font font);
    [[nodiscard]] Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    [[nodiscard]] TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0 allows any number of lines.
    [[nodiscard]] int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    [[nodiscard]] LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);

    // The measured text within `size` (the width limits wrapping; a zero size: no limit).
    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawContent(Canvas& canvas) override;
    // Text taller than the label reaches past its bounds.
    [[nodiscard]] Rect drawnContentBounds() const override;

private:
    // The lines as drawn, kept until the text, font, line settings or bounds size change: laying
    // text out costs more than drawing it.
    struct LaidOutText {
        Size boundsSize;
        Rect textRect;
        std::vector<TextLayout::Line> lines;
    };
    [[nodiscard]] const LaidOutText& laidOutText() const;
    // Where the text showed is drawn again once the change is made.
    void textLayoutChanging();
    void textLayoutChanged();

    mutable std::optional<LaidOutText> m_laidOut;
    std::string m_text;
    Font m_font;
    Color m_textColor = Color::black();
    TextAlignment m_textAlignment = TextAlignment::Left;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
};
