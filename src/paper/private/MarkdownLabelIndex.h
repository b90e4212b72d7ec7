#pragma once

#include "MarkdownReferenceLabels.h"

#include <QList>

#include <optional>
#include <tuple>

/// Where the top-level blocks that define or use each reference label start, so that an edit
/// finds the few blocks its labels bear on without asking every block of a long document. Edits
/// move blocks; rather than moving every entry at each key, the index keeps the moves since its
/// entries were settled and applies them to the few entries a question reads. A block's entries
/// may outlive its labels (the caller checks the blocks found), but a block naming a label is
/// never missed while every relabelled block is added again.
class MarkdownLabelIndex {
public:
    bool isBuilt() const { return m_built; }
    /// Starts afresh: the blocks are added next.
    void restart();
    /// A block starting at `start` names `labels` (now).
    void add(qsizetype start, const MarkdownReferenceLabels &labels);
    /// The blocks that started in [`from`, `oldEnd`) are gone (to be added again as they are now),
    /// and those from `oldEnd` on moved by `delta`.
    void replaced(qsizetype from, qsizetype oldEnd, qsizetype delta);
    /// Brings every entry up to date, in one pass over flat lists: after the blocks are added,
    /// and by itself once enough moves have gathered.
    void settle();
    /// Where blocks start that may define one of `defined` or use one of `used` (sorted keys),
    /// and the blocks whose labels are unsure; sorted, each once.
    QList<qsizetype> find(const QList<quint64> &defined, const QList<quint64> &used) const;

    /// A cache of what the blocks say: two markups are equal by their blocks alone.
    friend bool operator==(const MarkdownLabelIndex &, const MarkdownLabelIndex &) { return true; }

private:
    enum class Kind : quint8 { defines, uses, unsure };
    struct Entry {
        quint64 key = 0;
        qsizetype start = 0;
        int moves = 0; // how many of m_moves had been applied to `start`
        Kind kind = Kind::defines; // last, so that an entry takes 24 bytes
        friend bool operator<(const Entry &a, const Entry &b)
        {
            return std::tie(a.kind, a.key, a.start) < std::tie(b.kind, b.key, b.start);
        }
    };
    struct Move {
        qsizetype from = 0;
        qsizetype oldEnd = 0;
        qsizetype delta = 0;
    };

    /// Where the entry's block starts now; none when it is gone.
    std::optional<qsizetype> now(const Entry &entry) const;
    /// Sorts what was added since the last question into the recent entries.
    void sortRecent() const;

    bool m_built = false;
    // Both sorted by kind, key and start. The settled entries have had no move applied; the
    // recent ones, added since, each say how many they have had.
    QList<Entry> m_settled;
    mutable QList<Entry> m_recent;
    mutable qsizetype m_recentSorted = 0;
    QList<Move> m_moves;
};
