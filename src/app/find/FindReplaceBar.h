#pragma once

#include "find/TextFinder.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

/// The find and replace bar under the editing area: a search field with the match count,
/// Previous and Next, Match Case, and, when opened for replacing, a replace field with Replace
/// and Replace All. Searching wraps around the document. Enter finds the next match, Shift+Enter
/// the previous one, Escape closes the bar and gives the focus back to the editor. Replace All
/// is a single undo step.
class FindReplaceBar : public QWidget {
    Q_OBJECT

public:
    explicit FindReplaceBar(QWidget *parent = nullptr);

    /// The editor searched and edited; the bar follows its document's changes.
    void setEditor(QTextEdit *editor);

    /// Opens the bar for finding, seeded with the editor's selection when it is a single line.
    void showFind();
    /// Opens the bar with the replace field as well.
    void showReplace();

    /// Selects the next (previous) match in the editor, wrapping around the document's end
    /// (start). With nothing to search for, opens the bar instead.
    void findNext();
    void findPrevious();

    /// Replaces the selected match and selects the next one; when no match is selected, selects
    /// the next one first.
    void replace();
    /// Replaces every match in one undo step; returns how many were replaced.
    int replaceAll();

Q_SIGNALS:
    /// The bar was closed by the user (Escape or its close button).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(bool replacing);
    void dismiss();
    void searchEdited();
    void refreshMatches();
    /// Brings the matches up to date; false when there is nothing to step through.
    bool prepareToStep();
    void updateSummary();
    void updateEnabled();
    bool select(std::optional<qsizetype> index);
    Qt::CaseSensitivity sensitivity() const;

    QPointer<QTextEdit> m_editor;
    QLineEdit *m_search;
    QLineEdit *m_replacement;
    QLabel *m_summary;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_matchCase;
    QToolButton *m_close;
    QToolButton *m_replace;
    QToolButton *m_replaceAll;
    QWidget *m_replaceRow;

    QList<TextMatch> m_matches;
    QTimer m_recount; // coalesces document edits while the bar is open
    int m_searchOrigin = 0; // where incremental search starts from
};
