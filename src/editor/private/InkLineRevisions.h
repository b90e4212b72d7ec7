#pragma once

#include "InkBlockRuns.h"

#include <QList>
#include <QQueue>
#include <QTextBlock>
#include <QTextLayout>

/// Decides the revision each laid-out line of a block is known by, and so which picture may draw
/// it: the one place that says whether a line is still the line it was. A relayout keeps a line's
/// revision when the line lies away from what changed and comes out in the same shape
/// (`InkLineShape`: place, extent of its letters, direction). Otherwise a line that comes out as
/// under one of the block's earlier stylings of the same text (syntax hidden again as the caret
/// leaves, a style foreseen for the next caret move) takes back that styling's revision; any other
/// line gets a new one and is drawn anew.
class InkLineRevisions {
public:
    /// Gives the lines of `layout`, just laid out for the block `data` belongs to, their
    /// revisions, and notes in `data` the band (block coordinates) whose ink may look different:
    /// the lines that changed and those that are gone, with their ink margins and the
    /// `lineSpacing` below them.
    void mark(InkBlockData &data, const QTextLayout &layout, qreal lineSpacing);
    /// Keeps the styling a block is leaving among its earlier ones, for as long as the block is
    /// among those restyled last; `next` is the styling it takes.
    void keepStyling(
        const QTextBlock &block, InkBlockData &data, const QList<QTextLayout::FormatRange> &next);

    /// Whether two lists of format ranges (later ones winning) style [from, to) alike: the ranges
    /// reaching into it are the same, in the same order, as far as they reach into it.
    static bool sameFormatsOver(
        const QList<QTextLayout::FormatRange> &a, const QList<QTextLayout::FormatRange> &b, int from, int to);

private:
    quint64 m_revision = 0;
    QQueue<QTextBlock> m_blocksWithStylings;
};
