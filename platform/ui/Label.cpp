#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

Label::Label(Rect frame)
    : View(frame)
    , m_font(Font::systemFont(17))
{
    setUserInteractionEnabled(false);
}

std::shared_ptr<Label> Label::create(Rect frame)
{
    return std::make_shared<Label>(frame);
}

std::shared_ptr<Label> Label::create(Rect frame, std::string text)
{
    auto label = create(frame);
    label->setText(std::move(text));
    return label;
}

void Label::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {};
    // A one-line label measures its whole line: sizing to fit must not cut the text it fits.
    const Size constraint = m_numberOfLines == 1 ? Size {} : Size {size.width, 0};
    return TextLayout::measure(m_text, m_font, constraint, m_lineBreakMode, m_numberOfLines);
}

void Label::drawContent(Canvas& canvas)
{
    if (m_text.empty())
        return;
    const Rect area = bounds();
    const Size used = TextLayout::measure(m_text, m_font, area.size, m_lineBreakMode, m_numberOfLines);
    const double top = area.origin.y + std::max(0.0, (area.size.height - used.height) / 2);
    canvas.drawText(m_text, Rect::make(area.origin.x, top, area.size.width, area.size.height - (top - area.origin.y)),
        m_font, m_textColor, m_textAlignment, m_numberOfLines, m_lineBreakMode);
}
