#pragma once

#include "MarkdownPaperMarkup.h"

#include <optional>

class PaperTextBefore;

/// Scans stretches of a text again into a markup whose blocks are those of `old` (moved by
/// `delta` from the block `movedFrom` on, as the text after an edit moved them). Each stretch is
/// parsed after the blocks elsewhere that bear on its labels, read ahead of it.
class PaperRescanner {
public:
    using Labels = MarkdownReferenceLabels;

    /// `touching` keeps what the stretches' definitions and uses named, for the blocks they reach.
    PaperRescanner(
        MarkdownPaperMarkup &markup, const PaperTextBefore &old, const QString &now, bool touching);

    /// Scans the blocks [first, last) again, the region [from, ...) of the new text, until the
    /// parse meets one of the old block starts after `settled` (old text) with the parser afresh
    /// there; moves everything after by `delta`. Gives the region scanned, or none when only a
    /// full scan can tell.
    std::optional<TextRange> rescan(qsizetype first, qsizetype settled, qsizetype delta);

    /// What the definitions and uses of the stretches scanned named, before and after.
    const Labels &touched() const { return m_touched; }
    /// The footnotes the parser found referred to in the stretches scanned, before and after.
    const QList<quint64> &referredBefore() const { return m_referredBefore; }
    const QList<quint64> &referredAfter() const { return m_referredAfter; }
    /// Whether the stretches scanned define a label, before or after.
    bool definesLabels() const { return m_definesLabels; }

    /// The stretches of the old text that the blocks `indexes` take.
    QList<TextRange> spans(const QList<qsizetype> &indexes) const;

    /// What the last parse read ahead of its region.
    const QList<TextRange> &placed() const { return m_placed; }

    /// The blocks parsed ahead of the blocks [first, next) for their `labels` (`own` the region's
    /// alone, `line` those of the line at its end): those defining what it uses, or using the
    /// footnotes it defines. None when only a full scan can tell.
    std::optional<QList<qsizetype>> ahead(
        qsizetype first, qsizetype next, const Labels &labels, const Labels &own, const Labels &line) const;

private:
    enum class Outcome { agreed, disagreed, unsure };

    // Parses [from, to) of the new text, and the line at `to`, after the blocks that bear on
    // `labels`; `own` are the region's alone. `offset` is where the region starts in what was
    // parsed. Agreed when the parser opens a block at `to` (or `to` is the end).
    Outcome parse(qsizetype first, qsizetype next, qsizetype from, qsizetype to, const Labels &labels,
        const Labels &own, const Labels &line, MarkdownPaperMarkup &fresh, qsizetype &offset);
    // Whether the new text's line at `from` opens with a footnote's definition.
    bool startsFootnote(qsizetype from) const;

    MarkdownPaperMarkup &m_markup;
    const PaperTextBefore &m_old;
    const QString &m_now;
    const bool m_touching;
    Labels m_touched;
    QList<quint64> m_referredBefore;
    QList<quint64> m_referredAfter;
    bool m_definesLabels = false;
    QList<TextRange> m_placed;
};
