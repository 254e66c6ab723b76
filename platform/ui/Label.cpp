/*
 * Keeps text and its styling, lays the text out into lines on demand, caches that layout per
 * bounds size and draws the cached lines. Setters that can move glyphs call textLayoutChanging
 * before the change and textLayoutChanged after, which drops the cache and asks for display.
 * laidOutText then rebuilds the cache lazily for drawContent and drawnContentBounds alike.
 */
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
    textLayoutChanging();
    m_text = std::move(text);
    textLayoutChanged();
}

void Label::setFont(Font font)
{
    textLayoutChanging();
    m_font = std::move(font);
    textLayoutChanged();
}

void Label::setTextColor(Color color)
{
    // Colour moves no glyph, so neither the cached layout nor the old area needs touching.
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    textLayoutChanging();
    m_textAlignment = alignment;
    // Alignment is passed to drawTextLines at draw time rather than held in the cached lines, so
    // the cache is kept.
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    textLayoutChanging();
    // Negative counts clamp to 0, which allows any number of lines.
    m_numberOfLines = std::max(0, lines);
    textLayoutChanged();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    textLayoutChanging();
    m_lineBreakMode = mode;
    textLayoutChanged();
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {};
    // A one-line label measures its whole line: sizing to fit must not cut the text it fits.
    const Size constraint = m_numberOfLines == 1 ? Size {} : Size {size.width, 0};
    return TextLayout::measure(m_text, m_font, constraint, m_lineBreakMode, m_numberOfLines);
}

void Label::textLayoutChanging()
{
    damageDrawnArea();
}

void Label::textLayoutChanged()
{
    m_laidOut.reset();
    setNeedsDisplay();
}

const Label::LaidOutText& Label::laidOutText() const
{
    const Rect area = bounds();
    // The cache holds only while the bounds size stays the same; a change of origin alone keeps
    // it, since textRect is relative to the origin.
    if (m_laidOut && m_laidOut->boundsSize == area.size)
        return *m_laidOut;
    // Centred vertically by the measured height; the lines are then laid out within what is left
    // below the top, exactly as drawText would lay them out.
    const Size used = TextLayout::measure(m_text, m_font, area.size, m_lineBreakMode, m_numberOfLines);
    // Example: bounds 44 high and text measured 20 high give top 12 and a textRect 32 high; text
    // taller than the bounds gives top 0.
    const double top = std::max(0.0, (area.size.height - used.height) / 2);
    LaidOutText laidOut;
    laidOut.boundsSize = area.size;
    laidOut.textRect = Rect::make(0, top, area.size.width, area.size.height - top).standardized();
    laidOut.lines = TextLayout::lines(m_text, m_font, laidOut.textRect.size, m_lineBreakMode, m_numberOfLines);
    m_laidOut = std::move(laidOut);
    return *m_laidOut;
}

void Label::drawContent(Canvas& canvas)
{
    if (m_text.empty())
        return;
    const LaidOutText& laidOut = laidOutText();
    const Rect area = bounds();
    // textRect starts at a zero origin, so it is shifted by the bounds origin here.
    canvas.drawTextLines(laidOut.lines, laidOut.textRect.offsetBy(area.origin.x, area.origin.y), m_font, m_textColor,
        m_textAlignment, m_lineBreakMode);
}

Rect Label::drawnContentBounds() const
{
    const Rect area = View::drawnContentBounds();
    if (m_text.empty())
        return area;
    const LaidOutText& laidOut = laidOutText();
    // Glyphs may overhang their advance a little on either side.
    const double overhang = m_font.pointSize() / 4;
    // Example: a 17-point font gives an overhang of 4.25 on the left, right and bottom; the height
    // counts every laid-out line, so it can exceed the bounds.
    const Rect text = Rect::make(laidOut.textRect.minX() - overhang, laidOut.textRect.minY(),
        laidOut.textRect.width() + 2 * overhang, static_cast<double>(laidOut.lines.size()) * m_font.lineHeight() + overhang);
    return area.unionWith(text.offsetBy(bounds().origin.x, bounds().origin.y));
}
