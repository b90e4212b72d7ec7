#include "InkLinePainter.h"

#include "InkAttribute.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Painter opacity has 8 bits of effect, so letters whose alphas round alike share one draw call.
int alphaKey(double opacity)
{
    return std::clamp(int(std::lround(opacity * 255)), 0, 255);
}

struct GlyphBucket {
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

void drawBuckets(
    QPainter *painter, const QRawFont &font, const std::map<int, GlyphBucket> &buckets, const QPointF &origin)
{
    const qreal base = painter->opacity();
    for (const auto &[alpha, bucket] : buckets) {
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(bucket.glyphs);
        run.setPositions(bucket.positions);
        painter->setOpacity(base * alpha / 255.0);
        painter->drawGlyphRun(origin, run);
    }
    painter->setOpacity(base);
}

} // namespace

InkLinePainter::InkLinePainter(QPainter *painter, const Ink &ink)
    : m_painter(painter)
    , m_ink(ink)
{
}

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

void InkLinePainter::drawBackgrounds(const QTextLine &line, const QList<InkRun> &runs, const QPointF &origin)
{
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (const InkRun &run : runs) {
        if (run.end() <= lineStart || run.start >= lineEnd || run.kind == InkRun::Kind::hidden)
            continue;
        const QBrush brush = run.format.background();
        if (brush.style() == Qt::NoBrush)
            continue;
        const qreal left = line.cursorToX(std::max(run.start, lineStart));
        const qreal right = line.cursorToX(std::min(run.end(), lineEnd));
        m_painter->fillRect(
            QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height()), brush);
    }
}

void InkLinePainter::drawLine(
    const QTextLine &line, QStringView text, const QList<InkRun> &runs, const QPointF &origin)
{
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (const InkRun &run : runs) {
        if (run.end() <= lineStart)
            continue;
        if (run.start >= lineEnd)
            break;
        const int from = std::max(run.start, lineStart);
        const int to = std::min(run.end(), lineEnd);
        switch (run.kind) {
        case InkRun::Kind::hidden:
            break;
        case InkRun::Kind::element:
            if (run.start >= lineStart)
                drawElement(line, run, origin);
            break;
        case InkRun::Kind::replacement:
            drawReplacement(line, run, from, to, origin);
            break;
        case InkRun::Kind::preedit:
            drawPlain(line, from, to - from, colorOf(run.format), origin);
            drawDecorations(line, run, from, to, origin);
            break;
        case InkRun::Kind::text: {
            const QColor color = colorOf(run.format);
            if (!m_ink.worn) {
                drawPlain(line, from, to - from, color, origin);
            } else {
                const qreal pointSize = fontOf(run.format).pointSizeF();
                // Alternate plain and inked stretches so that each costs one glyph query.
                int at = from;
                while (at < to) {
                    const bool inkable = isInkable(text, at);
                    int end = at + 1;
                    while (end < to && isInkable(text, end) == inkable)
                        ++end;
                    if (inkable)
                        drawInked(line, at, end - at, text, color, pointSize, origin);
                    else
                        drawPlain(line, at, end - at, color, origin);
                    at = end;
                }
            }
            drawDecorations(line, run, from, to, origin);
            break;
        }
        }
    }
}

void InkLinePainter::drawPlain(
    const QTextLine &line, int from, int length, const QColor &color, const QPointF &origin)
{
    m_painter->setPen(color);
    const QList<QGlyphRun> glyphRuns = line.glyphRuns(from, length);
    for (const QGlyphRun &run : glyphRuns)
        m_painter->drawGlyphRun(origin, run);
}

void InkLinePainter::drawInked(const QTextLine &line, int from, int length, QStringView text,
    const QColor &color, qreal pointSize, const QPointF &origin)
{
    const QList<QGlyphRun> glyphRuns = line.glyphRuns(from, length);
    qsizetype glyphCount = 0;
    for (const QGlyphRun &run : glyphRuns)
        glyphCount += run.glyphIndexes().size();
    // Letters map one to one onto glyphs only when the font shaped them so; otherwise the stretch
    // is drawn as shaped.
    if (glyphCount != length || glyphRuns.isEmpty()) {
        drawPlain(line, from, length, color, origin);
        return;
    }

    m_painter->setPen(color);
    int letter = from;
    for (const QGlyphRun &run : glyphRuns) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        std::map<int, GlyphBucket> strokes;
        std::map<int, GlyphBucket> smudges;
        for (qsizetype i = 0; i < glyphs.size(); ++i, ++letter) {
            const Impression &ink = impression(text[letter].unicode(), pointSize);
            const QPointF at = positions[i] + QPointF(ink.offsetX, ink.offsetY);
            GlyphBucket &stroke = strokes[alphaKey(ink.opacity)];
            stroke.glyphs.append(glyphs[i]);
            stroke.positions.append(at);
            if (ink.spread > 0) {
                const double s = ink.spread;
                GlyphBucket &smudge = smudges[alphaKey(ink.spreadOpacity)];
                for (const QPointF shift :
                    {QPointF(s, 0.12 * s), QPointF(-0.6 * s, 0.45 * s), QPointF(0.1 * s, -0.55 * s)}) {
                    smudge.glyphs.append(glyphs[i]);
                    smudge.positions.append(at + shift);
                }
            }
        }
        drawBuckets(m_painter, run.rawFont(), smudges, origin);
        drawBuckets(m_painter, run.rawFont(), strokes, origin);
    }
}

void InkLinePainter::drawReplacement(
    const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin)
{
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
    if (run.element->kind() == InkPaperElement::Kind::separator || size.isEmpty())
        return;
    const qreal x = line.cursorToX(run.start);
    const qreal baseline = line.y() + line.ascent();
    // A whole-line element fills its line; any other stands on the baseline.
    const bool fillsLine = run.element->kind() == InkPaperElement::Kind::row;
    const qreal top = fillsLine ? line.y() + (line.height() - size.height()) / 2 : baseline - size.height();
    m_painter->save();
    run.element->draw(m_painter, QRectF(origin.x() + x, origin.y() + top, size.width(), size.height()));
    m_painter->restore();
}

void InkLinePainter::drawDecorations(
    const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin)
{
    const QTextCharFormat &format = run.format;
    const bool underline = run.kind == InkRun::Kind::preedit || format.fontUnderline()
        || format.underlineStyle() != QTextCharFormat::NoUnderline;
    const bool strike = format.fontStrikeOut();
    if (!underline && !strike)
        return;
    const QFontMetricsF metrics(fontOf(format), m_painter->device());
    const qreal left = origin.x() + line.cursorToX(from);
    const qreal right = origin.x() + line.cursorToX(to);
    const qreal baseline = origin.y() + line.y() + line.ascent();
    QPen pen(colorOf(format), std::max(metrics.lineWidth(), 1.0));
    m_painter->setPen(pen);
    if (underline)
        m_painter->drawLine(QPointF(left, baseline + metrics.underlinePos()),
            QPointF(right, baseline + metrics.underlinePos()));
    if (strike)
        m_painter->drawLine(QPointF(left, baseline - metrics.strikeOutPos()),
            QPointF(right, baseline - metrics.strikeOutPos()));
}

QColor InkLinePainter::colorOf(const QTextCharFormat &format) const
{
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = format.foreground();
        if (brush.style() != Qt::NoBrush)
            return brush.color();
    }
    return m_ink.defaultColor;
}

QFont InkLinePainter::fontOf(const QTextCharFormat &format) const
{
    return format.font().resolve(m_ink.defaultFont);
}

const InkLinePainter::Impression &InkLinePainter::impression(char16_t unit, qreal pointSize)
{
    const quint64 key = (quint64(unit) << 32) | quint64(std::lround(std::max(pointSize, 0.0) * 64));
    auto it = m_impressions.find(key);
    if (it != m_impressions.end())
        return *it;
    // Provisional per-letter jitter until the shared impression model is wired in.
    const quint32 h = quint32(unit) * 2654435761u;
    const double v = double((h >> 8) % 101) / 100;
    Impression ink {0.82 + 0.18 * v * m_ink.buildup, ((int(h >> 16) % 7) - 3) * 0.03,
        ((int(h >> 20) % 7) - 3) * 0.06, (h % 100) < 24 ? 0.4 * m_ink.buildup : 0.0, 0.3};
    return *m_impressions.insert(key, ink);
}
