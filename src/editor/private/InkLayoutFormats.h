#pragma once

#include "InkBlockRuns.h"

#include <QFont>
#include <QList>
#include <QTextLayout>

#include <vector>

/// The format ranges a block's `QTextLayout` is given. Qt cuts a block into separately shaped
/// items at every range boundary and merges every range over an item into its format, so a
/// layout is handed only what changes where letters go: fonts, baselines and letter spacing, in
/// ranges that do not overlap. Colours, decorations and the paper's own attributes stay with the
/// runs, which drawing reads. ASCII text in a monospaced face is laid out without a shaper: each
/// letter takes its glyph and its cell, as a shaper would give them at many times the cost.
class InkLayoutFormats {
public:
    /// Ranges in layout positions for `runs` (from `InkBlockRuns::resolve()`), with `spacing`
    /// (from `InkSpacingFormats::forRuns()`) merged into the runs it falls in. A run that lays out
    /// as its document text would gets no range; neighbours that lay out alike share one.
    /// `composable` as for `InkBlockRuns::resolve()`.
    QList<QTextLayout::FormatRange> forRuns(const QTextBlock &block, const QList<InkRun> &runs,
        const QList<QTextLayout::FormatRange> &spacing, const QFont &defaultFont, bool composable = true);

    /// Whether a format property can change where letters go.
    static bool shapesText(int property);

private:
    // What of a run's format its layout is given, over the document text's own format.
    struct Look {
        QTextCharFormat base;
        QTextCharFormat format;
        QTextCharFormat part;
        QTextCharFormat unshaped; // the part, laid out without a shaper where the face allows
        quint64 used = 0;
    };

    const Look &lookOf(const QTextCharFormat &base, const QTextCharFormat &format);

    // A paper shows the same few looks in every block: the ones met last.
    std::vector<Look> m_looks;
    std::size_t m_lastLook = 0;
    quint64 m_uses = 0;
    QFont m_defaultFont;
};
