/*
 * Collects the glyphs of laid-out lines into batches, one per font and colour, and draws each
 * batch as a single glyph run when `flush()` runs. `drawLine` splits a line into its runs. Text
 * goes through `addText`, which gives inkable ASCII letters an impression of their own: smudge
 * copies plus the letter, each at its own opacity. Everything else is added plainly. Replacements
 * and elements are drawn on the spot, while underlines and strike-throughs are queued and drawn
 * after the glyphs in `flush()`, which the destructor also calls. `m_painter` must therefore still
 * be usable when the object is destroyed.
 */
#include "InkLinePainter.h"

#include "InkAttribute.h"
#include "TextEmphasis.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QRgb withOpacity(const QColor &color, double opacity)
{
    // Scales the colour's own alpha by `opacity` and rounds it; for example, an opaque colour at
    // 0.5 gives lround(127.5) = 128. The clamp keeps opacities above 1 or below 0 inside 0–255.
    const int alpha = std::clamp(int(std::lround(color.alphaF() * opacity * 255)), 0, 255);
    return qRgba(color.red(), color.green(), color.blue(), alpha);
}

bool isAscii(QStringView text)
{
    // An empty view counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

InkLinePainter::InkLinePainter(QPainter *painter, const Ink &ink)
    : m_painter(painter)
    , m_ink(ink)
{
}

InkLinePainter::~InkLinePainter()
{
    flush();
}

// Rejects out-of-range indices, so callers may probe freely. The range 0x21–0x7E leaves out space,
// control characters and everything non-ASCII.
bool InkLinePainter::isInkable(QStringView text, int index)
{
    if (index < 0 || index >= text.size())
        return false;
    const char16_t unit = text[index].unicode();
    if (unit < 0x21 || unit > 0x7E)
        return false;
    if (index + 1 < text.size()) {
        const QChar next = text[index + 1];
        // A combining mark, a variation selector or a joiner makes the letter part of a longer
        // composed sequence, which is drawn as the font shapes it.
        if (next.isMark() || next.unicode() == 0x200D
            || (next.unicode() >= 0xFE00 && next.unicode() <= 0xFE0F))
            return false;
    }
    return true;
}

void InkLinePainter::drawSelection(const QTextBlock &block, int lineIndex, const QRectF &band,
    const QTextCursor &selection, const QTextCharFormat &format)
{
    // A format without a background brush paints nothing, not even the full-width caret line.
    const QBrush brush = format.background();
    if (brush.style() == Qt::NoBrush)
        return;
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(lineIndex);
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length();
    // The full-width mark is filled only on the block and line that hold the caret. The block
    // offset is converted to a layout position before `lineForTextPosition` is asked.
    if (start == end && format.boolProperty(QTextFormat::FullWidthSelection)) {
        if (start >= blockStart && start < blockEnd
            && layout->lineForTextPosition(InkBlockRuns::toLayout(layout, start - blockStart)).lineNumber()
                == lineIndex)
            m_painter->fillRect(band, brush);
        return;
    }
    // A selection that ends at or before the block, or starts at or after its end, cannot touch
    // this line.
    if (end <= blockStart || start >= blockEnd)
        return;
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    const int from = std::max(InkBlockRuns::toLayout(layout, std::max(start - blockStart, 0)), lineStart);
    // The end is clamped to the last character, so the block separator never widens `to` past the
    // text.
    const int to
        = std::min(InkBlockRuns::toLayout(layout, std::min(end - blockStart, block.length() - 1)), lineEnd);
    // The fill reaches the band's right edge when the selection goes past this line and either
    // another line of the block follows or the selection also covers the block's end. For a
    // one-line block at 10 with length 6 and a selection from 12 to 20, `end` 20 ≥ `blockEnd` 16,
    // so the band is filled from `cursorToX(from)` to its right edge.
    const bool continues = end > blockStart + InkBlockRuns::fromLayout(layout, lineEnd)
        && (lineIndex + 1 < layout->lineCount() || end >= blockEnd);
    // An empty range is drawn only when it continues, as at a line that is selected only through
    // its break.
    if (from > to || (from == to && !continues))
        return;
    const qreal left = band.left() + line.cursorToX(from);
    const qreal right = continues ? band.right() : band.left() + line.cursorToX(to);
    m_painter->fillRect(QRectF(left, band.top(), right - left, band.height()), brush);
}

void InkLinePainter::drawBackgrounds(const QTextLine &line, const QList<InkRun> &runs, const QPointF &origin)
{
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (const InkRun &run : runs) {
        // Hidden runs get no background, even if their format sets one.
        if (run.end() <= lineStart || run.start >= lineEnd || run.kind == InkRun::Kind::hidden)
            continue;
        QBrush brush = run.format.background();
        // Letter code is washed with the ink it is typed in, whatever the ink is now.
        const qint64 emphasis = run.format.property(InkAttribute::emphasis).toLongLong();
        // Code without a background of its own gets its text colour at 9% alpha. The wash
        // therefore follows whatever colour the run is drawn in.
        if (brush.style() == Qt::NoBrush && TextEmphasis(emphasis).contains(TextEmphasis::code)) {
            QColor wash = colorOf(run.format);
            wash.setAlphaF(0.09f);
            brush = wash;
        }
        if (brush.style() == Qt::NoBrush)
            continue;
        const qreal left = line.cursorToX(std::max(run.start, lineStart));
        const qreal right = line.cursorToX(std::min(run.end(), lineEnd));
        m_painter->fillRect(
            QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height()), brush);
    }
}

void InkLinePainter::drawLine(const QTextLine &line, QStringView text, const QList<InkRun> &runs,
    const QPointF &origin, int from, int to)
{
    const int lineStart = std::max(line.textStart(), from);
    const int lineEnd = std::min(line.textStart() + line.textLength(), to);
    // Runs must come in order of start: the loop stops at the first run that begins at or past the
    // line's end.
    for (const InkRun &run : runs) {
        if (run.end() <= lineStart)
            continue;
        if (run.start >= lineEnd)
            break;
        const int runFrom = std::max(run.start, lineStart);
        const int runTo = std::min(run.end(), lineEnd);
        switch (run.kind) {
        case InkRun::Kind::hidden:
            break;
        case InkRun::Kind::element:
            // An element is drawn only by the slice that holds its start, so a clipped range or a
            // later slice never draws it twice.
            if (run.start >= lineStart)
                drawElement(line, run, origin);
            break;
        case InkRun::Kind::replacement:
            drawReplacement(line, run, runFrom, runTo, origin);
            break;
        case InkRun::Kind::preedit:
            // Text still being composed is drawn as shaped, without impressions.
            for (const QGlyphRun &glyphs : line.glyphRuns(runFrom, runTo - runFrom))
                addRun(glyphs, colorOf(run.format), origin);
            drawDecorations(line, run, runFrom, runTo, origin);
            break;
        case InkRun::Kind::text:
            addText(line, runFrom, runTo, text, colorOf(run.format), origin);
            drawDecorations(line, run, runFrom, runTo, origin);
            break;
        }
    }
}

void InkLinePainter::addText(
    const QTextLine &line, int from, int to, QStringView text, const QColor &color, const QPointF &origin)
{
    // Unworn ink draws all text as shaped glyph runs.
    if (!m_ink.worn) {
        for (const QGlyphRun &glyphs : line.glyphRuns(from, to - from))
            addRun(glyphs, color, origin);
        return;
    }
    // Plain ASCII shapes one glyph per letter: one query for the whole run.
    if (isAscii(text.mid(from, to - from)) && addLetters(line, from, to, text, color, origin))
        return;
    // Otherwise alternate ASCII stretches, which take impressions, and the rest.
    int at = from;
    // Splits the range into alternating stretches, one of spaces and inkable ASCII, the other of
    // everything else. For "aé b" this gives "a", "é" and " b". A letter followed by a combining
    // mark is not inkable, so it joins the other kind of stretch and is shaped together with its
    // mark.
    while (at < to) {
        const bool ascii = text[at].unicode() < 0x80 && (text[at] == u' ' || isInkable(text, at));
        int end = at + 1;
        while (
            end < to && (text[end].unicode() < 0x80 && (text[end] == u' ' || isInkable(text, end))) == ascii)
            ++end;
        // A stretch that `addLetters` refuses falls back to plain glyph runs, so every character
        // is drawn one way or the other.
        if (!ascii || !addLetters(line, at, end, text, color, origin)) {
            for (const QGlyphRun &glyphs : line.glyphRuns(at, end - at))
                addRun(glyphs, color, origin);
        }
        at = end;
    }
}

bool InkLinePainter::addLetters(
    const QTextLine &line, int from, int to, QStringView text, const QColor &color, const QPointF &origin)
{
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    qsizetype count = 0;
    for (const QGlyphRun &run : runs) {
        // Right-to-left runs do not map letters to glyphs in order; returning false sends the
        // caller to plain glyph runs.
        if (run.isRightToLeft())
            return false;
        count += run.glyphIndexes().size();
    }
    // Letters map one to one onto glyphs only when the font shaped them so. A wrapped line
    // leaves out the spaces it ends with.
    int letters = to - from;
    // For "ab  " at the line's end shaped into 2 glyphs, `letters` drops from 4 to 2 and the
    // counts match.
    if (count < letters && to == line.textStart() + line.textLength()) {
        while (letters > count && text[from + letters - 1] == u' ')
            --letters;
    }
    if (count != letters)
        return false;
    int letter = from;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i, ++letter) {
            const char16_t unit = text[letter].unicode();
            // A space consumes its glyph slot but draws nothing.
            if (unit == u' ')
                continue;
            // ASCII that is not inkable, such as a tab, still gets its glyph, only without an
            // impression.
            if (isInkable(text, letter))
                addImpressed(font, glyphs[i], origin + positions[i], unit, color);
            else
                addGlyph(font, color.rgba(), glyphs[i], origin + positions[i]);
        }
    }
    return true;
}

void InkLinePainter::addImpressed(
    const QRawFont &font, quint32 glyph, QPointF position, char16_t unit, const QColor &color)
{
    // The reference stays valid until the next `impression` call could clear the cache, and it is
    // fully used before then.
    const InkImpression &ink = impression(unit, font.pixelSize());
    position += QPointF(ink.offsetX, ink.offsetY);
    // Each of the three smudge copies is offset in proportion to `spread`. Each opacity yields its
    // own colour and so its own batch.
    if (ink.spread > 0) {
        const double s = ink.spread;
        const QRgb smudge = withOpacity(color, ink.spreadOpacity);
        addGlyph(font, smudge, glyph, position + QPointF(s, 0.12 * s));
        addGlyph(font, smudge, glyph, position + QPointF(-0.6 * s, 0.45 * s));
        addGlyph(font, smudge, glyph, position + QPointF(0.1 * s, -0.55 * s));
    }
    addGlyph(font, withOpacity(color, ink.opacity), glyph, position);
}

void InkLinePainter::addRun(const QGlyphRun &run, const QColor &color, const QPointF &origin)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        addGlyph(font, color.rgba(), glyphs[i], origin + positions[i]);
}

void InkLinePainter::addGlyph(const QRawFont &font, QRgb color, quint32 glyph, const QPointF &position)
{
    int fontIndex = 0;
    // Fonts are found by a linear search. `m_fonts` is never cleared, so a font's index stays the
    // same across flushes and batch keys stay comparable.
    while (fontIndex < int(m_fonts.size()) && !(m_fonts[fontIndex] == font))
        ++fontIndex;
    if (fontIndex == int(m_fonts.size()))
        m_fonts.push_back(font);
    // The font index fills the high 32 bits and the full ARGB value the low 32, so two inks that
    // differ only in alpha land in separate batches.
    const quint64 key = (quint64(fontIndex) << 32) | color;
    auto it = m_batchIndex.find(key);
    if (it == m_batchIndex.end()) {
        // Batches of earlier flushes are used again, with the room their lists grew.
        if (m_usedBatches == m_batches.size())
            m_batches.emplace_back();
        Batch &fresh = m_batches[m_usedBatches];
        fresh.font = fontIndex;
        fresh.color = color;
        it = m_batchIndex.insert(key, m_usedBatches++);
    }
    Batch &batch = m_batches[*it];
    batch.glyphs.append(glyph);
    batch.positions.append(position);
}

void InkLinePainter::flush()
{
    // Fainter ink first, whatever came first: overlapping smudges and letters then come out the
    // same however many lines are drawn in one go (a line's picture or the whole paper).
    const auto used = m_batches.begin() + qsizetype(m_usedBatches);
    // Sorts by alpha, then by RGB. Because the sort is stable, glyphs that share both keep the
    // order they were added in.
    std::stable_sort(m_batches.begin(), used, [](const Batch &a, const Batch &b) {
        return qAlpha(a.color) != qAlpha(b.color) ? qAlpha(a.color) < qAlpha(b.color)
                                                  : (a.color & 0xffffff) < (b.color & 0xffffff);
    });
    for (auto batch = m_batches.begin(); batch != used; ++batch) {
        {
            QGlyphRun run;
            run.setRawFont(m_fonts[batch->font]);
            run.setGlyphIndexes(batch->glyphs);
            run.setPositions(batch->positions);
            m_painter->setPen(QColor::fromRgba(batch->color));
            // Positions already include each line's origin, so the run is drawn at (0, 0).
            m_painter->drawGlyphRun(QPointF(0, 0), run);
        }
        // No longer shared with the run: emptied in place.
        batch->glyphs.resize(0);
        batch->positions.resize(0);
    }
    m_usedBatches = 0;
    m_batchIndex.clear();
    // Decorations are drawn after all glyphs, so underlines lie over the letters.
    for (const auto &[segment, pen] : m_decorations) {
        m_painter->setPen(pen);
        m_painter->drawLine(segment);
    }
    m_decorations.clear();
}

void InkLinePainter::drawReplacement(
    const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin)
{
    // Sets the painter's pen and font without restoring them. `flush()` sets its own pen before
    // each batch.
    m_painter->setPen(colorOf(run.format));
    m_painter->setFont(fontOf(run.format));
    const QString glyph(QChar(run.replacement));
    const qreal baseline = origin.y() + line.y() + line.ascent();
    for (int at = from; at < to; ++at) {
        const qreal x = line.cursorToX(at);
        // Each source character of the run is one slot; a surrogate pair is one character.
        if (at > from && x == line.cursorToX(at - 1))
            continue;
        m_painter->drawText(QPointF(origin.x() + x, baseline), glyph);
    }
}

void InkLinePainter::drawElement(const QTextLine &line, const InkRun &run, const QPointF &origin)
{
    const QSizeF size = run.element->size(m_ink.availableWidth);
    // Separators and elements of empty size take no drawing here.
    if (run.element->kind() == InkPaperElement::Kind::separator || size.isEmpty())
        return;
    const qreal x = line.cursorToX(run.start);
    const qreal baseline = line.y() + line.ascent();
    // A table row fills its line; a picture stands on the baseline.
    const bool fillsLine = run.element->kind() == InkPaperElement::Kind::row;
    const qreal top = fillsLine ? line.y() + (line.height() - size.height()) / 2 : baseline - size.height();
    // The save and restore keep whatever the element sets on the painter from leaking into the
    // next run's drawing.
    m_painter->save();
    run.element->draw(m_painter, QRectF(origin.x() + x, origin.y() + top, size.width(), size.height()));
    m_painter->restore();
}

void InkLinePainter::drawDecorations(
    const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin)
{
    const QTextCharFormat &format = run.format;
    // Preedit text is always underlined, whatever its format says.
    const bool underline = run.kind == InkRun::Kind::preedit || format.fontUnderline()
        || format.underlineStyle() != QTextCharFormat::NoUnderline;
    const bool strike = format.fontStrikeOut();
    if (!underline && !strike)
        return;
    const QFontMetricsF metrics(fontOf(format), m_painter->device());
    const qreal left = origin.x() + line.cursorToX(from);
    const qreal right = origin.x() + line.cursorToX(to);
    const qreal baseline = origin.y() + line.y() + line.ascent();
    // The pen is at least one unit wide, so thin fonts still show their lines.
    const QPen pen(colorOf(format), std::max(metrics.lineWidth(), 1.0));
    if (underline) {
        const qreal y = baseline + metrics.underlinePos();
        // The segment is queued rather than drawn, so it comes out in `flush()` on top of the
        // batched glyphs.
        m_decorations.emplace_back(QLineF(left, y, right, y), pen);
    }
    if (strike) {
        const qreal y = baseline - metrics.strikeOutPos();
        m_decorations.emplace_back(QLineF(left, y, right, y), pen);
    }
}

QColor InkLinePainter::colorOf(const QTextCharFormat &format) const
{
    // A foreground property that holds `NoBrush` falls back to the default colour, just like a
    // missing property.
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = format.foreground();
        if (brush.style() != Qt::NoBrush)
            return brush.color();
    }
    return m_ink.defaultColor;
}

QFont InkLinePainter::fontOf(const QTextCharFormat &format) const
{
    // Font properties the format leaves unset are taken from the ink's default font.
    return format.font().resolve(m_ink.defaultFont);
}

const InkImpression &InkLinePainter::impression(char16_t unit, qreal pixelSize) const
{
    // Every paint makes a painter of its own, and every paint shows the same few letters in the
    // same ink: impressions are kept for as long as the ink builds up alike.
    struct Impressions {
        double buildup = -1;
        std::unordered_map<quint64, InkImpression> byLetter;
    };
    static thread_local Impressions kept;
    // Switching buildup or reaching 8192 letters starts the cache afresh. Clearing it can
    // invalidate references handed out earlier.
    if (kept.buildup != m_ink.buildup || kept.byLetter.size() >= 8192) {
        kept.byLetter.clear();
        kept.buildup = m_ink.buildup;
    }
    // The UTF-16 unit goes in the high bits and the pixel size in 1/64 pixel in the low bits; 'a'
    // at 13.5 pixels stores 864 below the unit. Negative sizes count as 0.
    const quint64 key = (quint64(unit) << 32) | quint64(std::lround(std::max(pixelSize, 0.0) * 64));
    auto it = kept.byLetter.find(key);
    if (it == kept.byLetter.end()) {
        // Every occurrence of a letter in one size strikes alike: the index is always 0.
        it = kept.byLetter.emplace(key, InkImpression(0, unit, m_ink.buildup, pixelSize)).first;
    }
    return it->second;
}
