#pragma once

#include "TextRange.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class InkTextView;
class MarkdownPaperStyler;
class QMenu;
class QTextBlock;
class SpellChecker;

/// Spelling on one paper: underlines the misspelt words of the paragraphs in and near view and of
/// the caret's paragraph, and offers suggestions in the context menu. Checking runs between
/// keystrokes, shortly after typing pauses or the paper scrolls, never inside a keystroke's
/// update, and in slices short enough not to delay the next key; a paragraph is checked again
/// only when its text, its markup or the checker changed. The word being typed at the caret is
/// left alone until the caret leaves it.
class PaperSpelling : public QObject {
    Q_OBJECT
public:
    /// How long typing must pause before the paper is checked, and the work one slice may do.
    static constexpr int typingPauseMs = 300;
    static constexpr int scrollPauseMs = 60;
    static constexpr int sliceMs = 6;

    /// Checks `view`, with the markup of `styler` (may be none) for what is not prose.
    PaperSpelling(InkTextView &view, const MarkdownPaperStyler *styler, SpellChecker &checker,
        QObject *parent = nullptr);
    ~PaperSpelling() override;

    /// Checks whatever is due now, in as many slices as it takes (tests and benchmarks).
    void checkNow();
    /// Whether a check is waiting for its turn.
    bool pending() const { return m_timer.isActive(); }
    /// The longest slice of checking so far, in nanoseconds.
    qint64 longestSlice() const { return m_longestSlice; }

    /// The misspelt word underlined at a document position (its end included), in document
    /// positions.
    std::optional<TextRange> misspeltWordAt(int position) const;
    /// Puts the context menu's spelling items (suggestions, Add to Dictionary, Ignore Word) at the
    /// top of `menu` when a misspelt word lies at `position`.
    void addMenuItems(QMenu &menu, int position);
    /// Replaces `word` (document positions) by `replacement` as one undo step, when the text
    /// there is still `expected`.
    void replaceWord(TextRange word, const QString &expected, const QString &replacement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule(int delayMs);
    /// One slice; false when time ran out with blocks left.
    bool checkSlice();
    QList<QTextBlock> dueBlocks() const;
    void clearAll();

    InkTextView &m_view;
    const MarkdownPaperStyler *m_styler;
    SpellChecker &m_checker;
    QTimer m_timer;
    quint64 m_generation = 0; // bumped whenever the checker changed
    QHash<int, size_t> m_checked; // block number -> what it was last checked as
    bool m_cleared = true; // no underlines on the paper
    int m_typingAt = -1; // the end of the last edit, while the caret stays there
    // Checks in a row that found the styler's scan behind the text: it catches up in its next
    // update, and a few retries wait for it.
    static constexpr int staleRetries = 5;
    int m_staleRetries = 0;
    qint64 m_longestSlice = 0;
};
