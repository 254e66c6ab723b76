/*
 * Lays out and draws one table row. The content view holds the title label and, for Value1, a
 * detail label; layoutSubviews fits them between the margins less the trailing inset the table
 * sets. Selection and highlight are separate flags that both fill the row grey when drawn. A touch
 * sets the highlight, and a touch that ends while still highlighted reports a tap to the table
 * through the weak back pointer the table sets when tiling.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/TableView.h"

namespace {

const Color kSelectionColor = Color::rgb255(217, 217, 217);
const Color kSeparatorColor = Color::rgb255(200, 199, 204);
const Color kDetailColor = Color::rgb255(142, 142, 147);

}

// The 320 by 44 frame holds only until the table sets the row's frame.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect::make(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create())
    , m_textLabel(Label::create())
{
    setBackgroundColor(Color::whiteColor());
    m_textLabel->setFont(Font::systemFont(17));
    m_contentView->addSubview(m_textLabel);
    if (style == TableViewCellStyle::Value1) {
        m_detailTextLabel = Label::create();
        m_detailTextLabel->setFont(Font::systemFont(17));
        m_detailTextLabel->setTextColor(kDetailColor);
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        m_contentView->addSubview(m_detailTextLabel);
    }
}

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier)
{
    auto cell = std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
    cell->attachChildren();
    return cell;
}

// A constructor cannot hand out the view's shared pointer, so the content view joins it here.
void TableViewCell::attachChildren()
{
    // Index 0 puts the content view behind anything added to the cell directly; the check makes
    // repeated calls harmless.
    if (m_contentView->superview().get() != this)
        insertSubview(m_contentView, 0);
}

void TableViewCell::setSelected(bool selected, bool)
{
    // Unchanged state triggers no redraw.
    if (m_selected == selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

// Touches go on up the chain too. A finger that moves away becomes the table's drag, and this cell
// then gets touchesCancelled.
void TableViewCell::touchesBegan(const TouchSet& touches)
{
    setHighlighted(true);
    View::touchesBegan(touches);
}

void TableViewCell::touchesMoved(const TouchSet& touches)
{
    View::touchesMoved(touches);
}

void TableViewCell::touchesEnded(const TouchSet& touches)
{
    // The table's delegate may reload and drop this cell, so a local reference keeps it alive to
    // the end.
    auto protector = shared_from_this();
    // Read before clearing; a cancelled touch has already cleared the highlight, so it never
    // counts as a tap.
    const bool tapped = m_highlighted;
    setHighlighted(false);
    View::touchesEnded(touches);
    if (tapped) {
        if (auto table = m_tableView.lock())
            table->cellWasTapped(*this);
    }
}

void TableViewCell::touchesCancelled(const TouchSet& touches)
{
    setHighlighted(false);
    View::touchesCancelled(touches);
}

void TableViewCell::layoutSubviews()
{
    attachChildren();
    const Rect area {{0, 0}, bounds().size};
    m_contentView->setFrame(area);
    const double inner = std::max(0.0, area.width() - 2 * kMargin - m_trailingInset);
    if (!m_detailTextLabel) {
        m_textLabel->setFrame(Rect::make(kMargin, 0, inner, area.height()));
        return;
    }
    // The title keeps its whole width when it can; the detail takes what is left on the right.
    const double titleWidth = std::min(inner, m_textLabel->sizeThatFits({}).width);
    const double detailWidth = std::min(std::max(0.0, inner - titleWidth - 8), m_detailTextLabel->sizeThatFits({}).width);
    m_textLabel->setFrame(Rect::make(kMargin, 0, titleWidth, area.height()));
    m_detailTextLabel->setFrame(
        Rect::make(area.width() - kMargin - m_trailingInset - detailWidth, 0, detailWidth, area.height()));
}

void TableViewCell::drawContent(Canvas& canvas)
{
    const Rect area = bounds();
    if (m_selected || m_highlighted)
        canvas.fillRect(area, kSelectionColor);
    // The separator runs from the left margin to the right edge, half a point high at the bottom.
    canvas.fillRect(Rect::make(area.minX() + kMargin, area.maxY() - 0.5, area.width() - kMargin, 0.5), kSeparatorColor);
}
