#pragma once

#include <QList>
#include <QString>

#include <optional>

class InkTextView;
class MarkdownPaperMarkup;
class PaperBlockMap;
class PaperFolds;
class QTextCursor;
class QTextDocument;

/// What the caret reveals: the syntax markers shown again, dimmed, because the caret or the
/// selection is near them (a block marker anywhere in the selected paragraphs, an inline one while
/// the caret is inside its construct), and the pictures opened because the caret is in their
/// source. Only the items listed at the selected blocks are looked at, so a caret move compares a
/// handful of them however long the document is. A folded table never holds the caret: it steps
/// over the table the way it was going.
///
/// Reads the styler's markup, folds and blocks, which outlive it.
class PaperCaretReveal {
public:
    struct Selection {
        int start = 0;
        int end = 0;
        bool isCaret() const { return start == end; }
    };

    PaperCaretReveal(const MarkdownPaperMarkup &markup, const PaperFolds &folds, const PaperBlockMap &blocks);

    /// The cursor's selection, or its caret, when it lies in a text of `length`.
    static QList<Selection> selections(const QTextCursor &cursor, qsizetype length);

    /// The markers the selections reveal, as sorted indexes, and per fold whether they open it.
    void reveal(const QTextDocument &document, const QList<Selection> &selected, QList<int> &revealed,
        QList<bool> &expanded) const;
    /// The blocks whose styling changes from the revealed markers and open folds `before` to these.
    QList<int> blocksChangedBy(const QList<int> &revealedBefore, const QList<bool> &expandedBefore,
        const QList<int> &revealed, const QList<bool> &expanded) const;

    /// Moves a caret that entered a folded table to its far side: past its end when the caret came
    /// from above, before its start otherwise.
    void skipTable(InkTextView &view, const QString &text);
    /// Where the caret was at the last skipTable(), to tell which way it goes.
    std::optional<int> previousCaret() const { return m_previousCaret; }
    void forgetCaret() { m_previousCaret.reset(); }

private:
    const MarkdownPaperMarkup &m_markup;
    const PaperFolds &m_folds;
    const PaperBlockMap &m_blocks;
    std::optional<int> m_previousCaret;
};
