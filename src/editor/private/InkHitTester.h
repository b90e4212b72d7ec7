#pragma once

#include "InkPaperElement.h"
#include "InkRollGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

#include <optional>

class InkBlockLayout;

/// Maps between points and text positions of the ink layout: the text position under a point,
/// the caret and line rectangles of a position, the format drawn at a position, and the paper
/// element (a table row, a picture) under a point or at a position with the frame it is drawn
/// in, which a click on a table cell is told from. Points and rectangles are those of the flat
/// layout (document coordinates); with a roll geometry, rectangles are mapped to where the
/// rolled paper draws them and points seen on it back to the flat layout.
class InkHitTester {
public:
    using Roll = std::optional<InkRollGeometry>;

    explicit InkHitTester(InkBlockLayout &blocks);

    /// The text position under a flat layout point.
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const;
    /// The caret rectangle, `width` wide, at a document position.
    QRectF caretRect(int position, qreal width) const;
    /// The caret rectangle `offset` code units into the text an input method composes in
    /// `block`; empty when the block composes nothing.
    QRectF compositionCaretRect(const QTextBlock &block, int offset, qreal width) const;
    /// The band of the line holding a document position (line spacing included).
    QRectF lineRect(int position) const;
    /// The character format at a document position as drawn.
    QTextCharFormat formatAt(int position) const;

    /// Where a flat rectangle is drawn on the rolled paper; `containerLine` is the line band it
    /// belongs to (container coordinates), by default the line under its centre.
    QRectF projectedRect(const Roll &roll, const QRectF &rect, std::optional<QRectF> containerLine) const;
    /// The flat point under a point seen on the rolled paper.
    QPointF unprojectedPoint(const Roll &roll, const QPointF &point) const;

    /// The paper element drawn under a point, separators excepted, looked for about the
    /// `visible` part of the document (about the point when nothing is visible).
    std::optional<PaperHit> paperElement(const QPointF &point, const QRectF &visible, const Roll &roll) const;
    /// The paper element carried by the character at a document position, with its frame.
    std::optional<PaperHit> paperElementAt(int position, const Roll &roll) const;

private:
    /// The flat line band under a point, in container coordinates.
    std::optional<QRectF> lineBand(const QPointF &point) const;
    std::optional<PaperHit> elementHit(
        const QTextBlock &block, const QTextLayout::FormatRange &range, const Roll &roll) const;

    InkBlockLayout &m_blocks;
};
