#pragma once

#include "InkBlockRuns.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QTextLine>

class QPainter;

/// Draws the text of one laid-out line the way the ink layout shows it: printable ASCII letters
/// each with its own ink impression, everything else plainly, hidden characters not at all,
/// replacement characters as their stand-in glyph, paper elements by themselves, then the
/// decorations (underline, strike-through, preedit underline) that glyph runs do not carry.
class InkLinePainter {
public:
    struct Ink {
        bool worn = true;
        double buildup = 0.55;
        QColor defaultColor; // for text without a foreground of its own
        QFont defaultFont; // resolves the fonts of formats that set only some font properties
        qreal availableWidth = 1; // for sizing paper elements
    };

    InkLinePainter(QPainter *painter, const Ink &ink);

    /// Draws `line` of a block laid out at `origin` (document coordinates). `text` is the layout's
    /// text (the block's text with any preedit text in place) and `runs` its runs.
    void drawLine(const QTextLine &line, QStringView text, const QList<InkRun> &runs, const QPointF &origin);

    /// Fills the character backgrounds of `runs` on `line`.
    void drawBackgrounds(const QTextLine &line, const QList<InkRun> &runs, const QPointF &origin);

    /// Whether a character is drawn with an impression: printable ASCII but space, a composed
    /// sequence of its own (no combining mark follows).
    static bool isInkable(QStringView text, int index);

private:
    struct Impression {
        double opacity;
        double offsetX;
        double offsetY;
        double spread;
        double spreadOpacity;
    };

    void drawPlain(const QTextLine &line, int from, int length, const QColor &color, const QPointF &origin);
    void drawInked(const QTextLine &line, int from, int length, QStringView text, const QColor &color,
        qreal pointSize, const QPointF &origin);
    void drawReplacement(const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin);
    void drawElement(const QTextLine &line, const InkRun &run, const QPointF &origin);
    void drawDecorations(const QTextLine &line, const InkRun &run, int from, int to, const QPointF &origin);
    QColor colorOf(const QTextCharFormat &format) const;
    QFont fontOf(const QTextCharFormat &format) const;
    const Impression &impression(char16_t unit, qreal pointSize);

    QPainter *m_painter;
    Ink m_ink;
    QHash<quint64, Impression> m_impressions;
};
