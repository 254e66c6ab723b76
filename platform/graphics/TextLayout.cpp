/*
 * Lays text out into lines using Qt font metrics and Qt's boundary finder. lines() decodes the
 * UTF-8 text and works out a width limit and a line budget. It then either flattens everything
 * into one line, or splits the text at newlines and breaks each paragraph greedily with
 * breakParagraph(). It keeps as many lines as the budget allows, and in truncating modes it
 * ellipsises the last kept line when text is left over. measure() hands that same result to
 * extent(), so the reported size comes from exactly the lines that get drawn.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QTextBoundaryFinder>

#include "platform/graphics/QtBridge.h"

namespace {

// Every width in one layout call comes from this one QFontMetricsF, built for the font on the
// shared measuring device.
struct Metrics {
    explicit Metrics(const Font& font)
        : fm(QtBridge::qFont(font), QtBridge::measuringDevice())
    {
    }
    double width(const QString& text) const { return fm.horizontalAdvance(text); }
    QFontMetricsF fm;
};

// Drops trailing whitespace only, so the spaces a word piece carries never count toward a line's
// width; "ab  " gives "ab", and text of only spaces gives an empty string.
QString trimmedEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// Pieces of a paragraph between break opportunities: words with their trailing spaces (each Chinese
// character is one), or single characters.
std::vector<QString> pieces(const QString& paragraph, QTextBoundaryFinder::BoundaryType type)
{
    std::vector<QString> result;
    QTextBoundaryFinder finder(type, paragraph);
    qsizetype start = 0;
    // Each boundary closes the piece that began at the previous one; an empty span between two
    // boundaries at the same position is skipped.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            result.push_back(paragraph.mid(start, end - start));
        start = end;
    }
    // Text after the last reported boundary becomes a final piece, so the pieces always join back
    // into the paragraph.
    if (start < paragraph.size())
        result.push_back(paragraph.mid(start));
    return result;
}

// A line before truncation; start lets the last shown line be rebuilt from the whole text,
// including everything that follows it.
struct RawLine {
    qsizetype start = 0; // in the whole text
    QString text;
};

// Greedy breaking of one paragraph; a piece wider than the line is broken between characters.
void breakParagraph(const QString& paragraph, qsizetype offset, const Metrics& metrics, double maxWidth,
    QTextBoundaryFinder::BoundaryType type, std::vector<RawLine>& out)
{
    // An empty paragraph, as between two newlines in a row, still yields one empty line so that
    // the blank line takes up height.
    if (paragraph.isEmpty()) {
        out.push_back({offset, {}});
        return;
    }
    RawLine current{offset, {}};
    // Tracks where the next piece begins in the whole text, so that a line opened by an
    // overflowing piece gets the right start.
    qsizetype position = offset;
    for (const QString& piece : pieces(paragraph, type)) {
        const QString candidate = current.text + piece;
        // The candidate is measured without trailing spaces, so a word that overflows only by its
        // following space still fits.
        if (metrics.width(trimmedEnd(candidate)) <= maxWidth) {
            current.text = candidate;
        } else {
            if (!current.text.isEmpty())
                out.push_back({current.start, trimmedEnd(current.text)});
            current = {position, {}};
            if (metrics.width(trimmedEnd(piece)) <= maxWidth) {
                current.text = piece;
            } else {
                qsizetype charPosition = position;
                for (const QString& character : pieces(piece, QTextBoundaryFinder::Grapheme)) {
                    const QString next = current.text + character;
                    // A grapheme always goes onto an empty line, even one wider than the limit, so
                    // every line holds at least one grapheme.
                    if (!current.text.isEmpty() && metrics.width(trimmedEnd(next)) > maxWidth) {
                        out.push_back({current.start, current.text});
                        current = {charPosition, character};
                    } else {
                        current.text = next;
                    }
                    charPosition += character.size();
                }
            }
        }
        position += piece.size();
    }
    if (!current.text.isEmpty())
        out.push_back({current.start, trimmedEnd(current.text)});
}

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail
        || mode == LineBreakMode::TruncateMiddle;
}

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead: return Qt::ElideLeft;
    case LineBreakMode::TruncateMiddle: return Qt::ElideMiddle;
    // TruncateTail, and any mode not listed, elides on the right.
    default: return Qt::ElideRight;
    }
}

// Text that fits stays as it is. Qt's eliding is only asked about text that does not fit and
// never with an unlimited width: given infinity it overflows and turns the last character of text
// that fits into an ellipsis, which makes the line wider.
QString elided(const Metrics& metrics, const QString& text, LineBreakMode mode, double maxWidth)
{
    if (!std::isfinite(maxWidth) || metrics.width(text) <= maxWidth)
        return text;
    return metrics.fm.elidedText(text, elideMode(mode), maxWidth);
}

}

std::vector<TextLayout::Line> TextLayout::lines(std::string_view text, const Font& font, Size constraint,
    LineBreakMode mode, int maxLines)
{
    std::vector<Line> result;
    if (text.empty())
        return result;
    const Metrics metrics(font);
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // A zero or negative width means no limit; with infinity every width test passes and elided()
    // returns the text as it is.
    const double maxWidth = constraint.width > 0 ? constraint.width : std::numeric_limits<double>::infinity();
    const double lineHeight = metrics.fm.lineSpacing();

    int allowed = maxLines > 0 ? maxLines : std::numeric_limits<int>::max();
    // A positive height allows floor(height / lineHeight) lines and never fewer than one; with
    // 20-point lines, a 50-point height allows 2 and a 10-point height allows 1. The 1e-6 keeps a
    // quotient just below a whole number from losing a line.
    if (constraint.height > 0 && lineHeight > 0)
        allowed = std::min(allowed, std::max(1, static_cast<int>(std::floor(constraint.height / lineHeight + 1e-6))));

    const auto finish = [&](const QString& line) {
        result.push_back({line.toStdString(), metrics.width(line)});
    };

    // One line only: the truncating modes shorten the whole text, Clip leaves it whole.
    if (allowed == 1 && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap) {
        // Newlines become spaces so the single line carries every paragraph; Clip returns this
        // flattened text even when it is wider than the limit.
        const QString flat = QString(whole).replace(QLatin1Char('\n'), QLatin1Char(' '));
        finish(truncates(mode) ? elided(metrics, flat, mode, maxWidth) : flat);
        return result;
    }

    const auto type = mode == LineBreakMode::CharWrap ? QTextBoundaryFinder::Grapheme : QTextBoundaryFinder::Line;
    std::vector<RawLine> raw;
    qsizetype offset = 0;
    // offset grows by each paragraph's length plus the newline that split() removed, which keeps
    // every RawLine::start in whole-text positions.
    for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
        breakParagraph(paragraph, offset, metrics, maxWidth, type, raw);
        offset += paragraph.size() + 1;
    }

    // Set when breaking produced more lines than the budget; for example, 5 raw lines with 3
    // allowed shows 3.
    const bool leftOver = raw.size() > static_cast<std::size_t>(allowed);
    const std::size_t shown = std::min(raw.size(), static_cast<std::size_t>(allowed));
    for (std::size_t i = 0; i < shown; ++i) {
        if (leftOver && i + 1 == shown && truncates(mode)) {
            // The last shown line is rebuilt from its start to the end of the text, with newlines
            // flattened, so the ellipsis is placed within all the hidden text and not only that
            // line's words.
            const QString rest = whole.mid(raw[i].start).replace(QLatin1Char('\n'), QLatin1Char(' '));
            finish(elided(metrics, rest, mode, maxWidth));
        } else {
            finish(raw[i].text);
        }
    }
    return result;
}

Size TextLayout::measure(std::string_view text, const Font& font, Size constraint, LineBreakMode mode, int maxLines)
{
    return extent(lines(text, font, constraint, mode, maxLines), font, constraint);
}

Size TextLayout::extent(const std::vector<Line>& laidOut, const Font& font, Size constraint)
{
    if (laidOut.empty())
        return {};
    double width = 0;
    for (const Line& line : laidOut)
        width = std::max(width, line.width);
    // A positive constraint width caps the result, even when a Clip line or a single grapheme is
    // wider.
    if (constraint.width > 0)
        width = std::min(width, constraint.width);
    // The 1e-9 stops floating error from rounding up a whole number, so 100.0000000001 stays 100;
    // height is the line count times the font's lineHeight().
    return {std::ceil(width - 1e-9), std::ceil(laidOut.size() * font.lineHeight() - 1e-9)};
}

double TextLayout::lineWidth(std::string_view text, const Font& font)
{
    // Measures the text as a single run, with no breaking and no trimming.
    return Metrics(font).width(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
