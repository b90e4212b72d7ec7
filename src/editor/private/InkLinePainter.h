#pragma once

#include "InkBlockRuns.h"
#include "InkImpression.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLineF>
#include <QPen>
#include <QRawFont>
#include <QTextCursor>
#include <QTextLine>

#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

/// Draws the text of laid-out lines the way the ink layout shows it: printable ASCII letters
/// each with its own ink impression, everything else plainly, hidden characters not at all,
/// replacement characters as their stand-in glyph, paper elements by themselves, then the
/// decorations (underline, strike-through, preedit underline) that glyph runs do not carry.
///
/// Glyphs are collected, not drawn at once: every glyph of one font in one ink and one opacity
/// goes into a single draw call when `flush()` runs, so a screenful of inked text costs a few
/// dozen calls rather than one per letter.
class InkLinePainter {
public:
    struct Ink {
        bool worn = true;
        double buildup = 0.55;
        QColor defaultColor; // for text without a foreground of its own
        QFont defaultFont; // resolves the fonts of formats that set only some font properties
        qreal availableWidth = 1; // for sizing paper elements

        friend bool operator==(const Ink &, const Ink &) = default;
    };

    InkLinePainter(QPainter *painter, const Ink &ink);
    ~InkLinePainter();

    /// Collects `line` of a block laid out at `origin` (document coordinates). `text` is the
    /// layout's text (the block's text with any preedit text in place) and `runs` its runs.
    /// Elements, replacements and decorations are drawn at once; glyphs wait for `flush()`. Only
    /// the characters from layout position `from` up to `to` are drawn.
    void drawLine(const QTextLine &line, QStringView text, const QList<InkRun> &runs, const QPointF &origin,
        int from = 0, int to = std::numeric_limits<int>::max());
    /// Fills the part of line `lineIndex` of `block` that a selection covers, over the line's
    /// `band` (its width is the container's, its height the line's with line spacing). A
    /// selection running past the end of the line covers the rest of the band; an empty one with
    /// the full-width property marks the caret's whole line.
    void drawSelection(const QTextBlock &block, int lineIndex, const QRectF &band,
        const QTextCursor &selection, const QTextCharFormat &format);
    /// Fills the character backgrounds of `runs` on `line` (at once).
    void drawBackgrounds(const QTextLine &line, const QList<InkRun> &runs, const QPointF &origin);
    /// Draws the collected glyphs.
    void flush();
    /// Draws from now on with another painter (after a `flush()`).
    void setPainter(QPainter *painter) { m_painter = painter; }
    const Ink &ink() const { return m_ink; }

    /// Whether a character is drawn with an impression: printable ASCII but space, a composed
    /// sequence of its own (no combining mark follows).
    static bool isInkable(QStringView text, int index);

private:
    struct Batch {
        int font = 0;
        QRgb color = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    void addGlyph(const QRawFont &font, QRgb color, quint32 glyph, const QPointF &position);
    void addRun(const QGlyphRun &run, const QColor &color, const QPointF &origin);
    void addText(const QTextLine &line, int from, int to, QStringView text, const QColor &color,
        const QPointF &origin);
    bool addLetters(const QTextLine &line, int from, int to, QStringView text, const QColor &color,
        const QPointF &origin);
    void addImpressed(
        const QRawFont &font, quint32 glyph, QPointF position, char16_t unit, const QColor &color);
    void drawReplacement(const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin);
    void drawElement(const QTextLine &line, const InkRun &run, const QPointF &origin);
    void drawDecorations(const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin);
    QColor colorOf(const QTextCharFormat &format) const;
    QFont fontOf(const QTextCharFormat &format) const;
    const InkImpression &impression(char16_t unit, qreal pixelSize) const;

    QPainter *m_painter;
    Ink m_ink;
    std::vector<std::pair<QLineF, QPen>> m_decorations;
    std::vector<QRawFont> m_fonts;
    QHash<quint64, std::size_t> m_batchIndex; // (font, color) -> index into m_batches
    std::vector<Batch> m_batches; // the first m_usedBatches hold glyphs
    std::size_t m_usedBatches = 0;
};
