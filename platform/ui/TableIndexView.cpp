/*
 * Draws index titles in a vertical column and passes the index of the title under the finger to
 * the callback. It does so when the touch starts and on each move that lands on a different title.
 */
#include "platform/ui/TableIndexView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

TableIndexView::TableIndexView(std::function<void(int)> onPick)
    : m_onPick(std::move(onPick))
{
}

std::shared_ptr<TableIndexView> TableIndexView::create(std::function<void(int)> onPick)
{
    return std::make_shared<TableIndexView>(std::move(onPick));
}

void TableIndexView::setTitles(std::vector<std::string> titles)
{
    m_titles = std::move(titles);
    setNeedsDisplay();
}

// Each line is at most kLineHeight tall and shrinks to fit. With 40 titles in a 400-point-tall
// view, lines are at most 10 points, and the block is centred on midY.
Rect TableIndexView::rectForTitle(int index) const
{
    const Rect area = bounds();
    const double line = m_titles.empty() ? kLineHeight : std::min(kLineHeight, area.height() / m_titles.size());
    const double top = area.midY() - line * m_titles.size() / 2;
    return Rect::make(area.minX(), top + index * line, area.width(), line);
}

// Clamping makes a finger above or below the column pick the first or last title. Example: first
// line top 100, line height 10, y 137 gives floor(3.7) = 3. An empty list returns -1.
int TableIndexView::indexAt(double y) const
{
    if (m_titles.empty())
        return -1;
    const Rect first = rectForTitle(0);
    const int index = static_cast<int>(std::floor((y - first.minY()) / first.height()));
    return std::clamp(index, 0, static_cast<int>(m_titles.size()) - 1);
}

// m_lastPicked suppresses repeat calls while the finger stays on the same title.
void TableIndexView::pick(const TouchSet& touches)
{
    if (touches.empty())
        return;
    const int index = indexAt(touches.front()->locationInView(this).y);
    if (index < 0 || index == m_lastPicked)
        return;
    m_lastPicked = index;
    if (m_onPick)
        m_onPick(index);
}

// Resetting lets a new touch on the title picked last time fire again.
void TableIndexView::touchesBegan(const TouchSet& touches)
{
    m_lastPicked = -1;
    pick(touches);
}

void TableIndexView::touchesMoved(const TouchSet& touches)
{
    pick(touches);
}

// Each title is centred vertically in its line, on one line, and clipped.
void TableIndexView::drawContent(Canvas& canvas)
{
    const Font font = Font::boldSystemFont(11);
    const Color color = Color::rgb255(0, 122, 255);
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const Rect line = rectForTitle(static_cast<int>(i));
        const double textTop = line.minY() + (line.height() - font.lineHeight()) / 2;
        canvas.drawText(m_titles[i], Rect::make(line.minX(), textTop, line.width(), font.lineHeight() + 1), font, color,
            TextAlignment::Center, 1, LineBreakMode::Clip);
    }
}
