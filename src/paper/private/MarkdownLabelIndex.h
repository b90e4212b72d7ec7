#pragma once

#include "MarkdownReferenceLabels.h"

#include <QHash>
#include <QList>

#include <optional>

/// Where the top-level blocks that define or use each reference label start, so that an edit
/// finds the few blocks its labels bear on without asking every block of a long document. Edits
/// move blocks; rather than moving every entry at each key, the index keeps the moves since its
/// entries were made and applies them to the few entries a question reads. A block's entries may
/// outlive its labels (the caller checks the blocks found), but a block naming a label is never
/// missed while every relabelled block is added again.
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
    /// Where blocks start that may define one of `defined` or use one of `used` (sorted keys),
    /// and the blocks whose labels are unsure; sorted, each once.
    QList<qsizetype> find(const QList<quint64> &defined, const QList<quint64> &used) const;

    /// A cache of what the blocks say: two markups are equal by their blocks alone.
    friend bool operator==(const MarkdownLabelIndex &, const MarkdownLabelIndex &) { return true; }

private:
    struct Entry {
        qsizetype start = 0;
        int moves = 0; // how many of m_moves had been applied to `start`
    };
    struct Move {
        qsizetype from = 0;
        qsizetype oldEnd = 0;
        qsizetype delta = 0;
    };

    /// Where the entry's block starts now; none when it is gone.
    std::optional<qsizetype> now(const Entry &entry) const;
    /// Applies the moves to every entry once enough have gathered.
    void settle();

    bool m_built = false;
    QHash<quint64, QList<Entry>> m_defined;
    QHash<quint64, QList<Entry>> m_used;
    QList<Entry> m_unsure;
    QList<Move> m_moves;
};
