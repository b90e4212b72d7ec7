#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTextLine>

/// What a laid-out line's picture depends on besides its text and formats, and where its letters
/// lie: a line that comes out in the same shape after a relayout is drawn as before and keeps its
/// picture; one whose shape changed is drawn anew. The span of the letters includes the
/// alignment offset, which puts a right-to-left line, or a line aligned right or centred, away
/// from the line's left edge.
struct InkLineShape {
    int start = 0; // in layout positions
    int length = 0;
    QPointF position; // of the line, in block coordinates
    qreal width = 0; // natural width of the text
    qreal height = 0;
    // The letters lie from `left` to `right` past the line's x, caret room at the end included.
    qreal left = 0;
    qreal right = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight; // of the paragraph, which orders the runs

    /// The shape of `line` in a paragraph of `direction`.
    static InkLineShape of(const QTextLine &line, Qt::LayoutDirection direction);

    /// Room around a line of `lineHeight` for ink that reaches past it: italic overhangs, smudges,
    /// accents. A line's picture takes it in, and a change to the line repaints it.
    static QSizeF inkMargins(qreal lineHeight);

    /// Whether a line of this shape is drawn as one of `other`'s, wherever its text starts.
    bool drawnAs(const InkLineShape &other) const;

    friend bool operator==(const InkLineShape &, const InkLineShape &) = default;
};
