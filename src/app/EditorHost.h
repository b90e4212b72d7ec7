#pragma once

#include "LetterStrikeDirection.h"
#include "WritingPreferences.h"

#include <QUuid>
#include <QWidget>

class QTextEdit;

/// The editing area of a document window as the window sees it. The document hands it a page
/// (its identity and text) and hears back every edit through `textEdited`; the editor itself
/// listens for the focus and jump notifications addressed to its page. `create()` is the one
/// place that decides which editor a window gets.
class EditorHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    static EditorHost *create(QWidget *parent);

    /// Shows `text` as the page `pageId`, replacing what is shown without reporting an edit.
    virtual void setPage(const QUuid &pageId, const QString &text) = 0;
    virtual QUuid pageId() const = 0;
    virtual QString text() const = 0;
    virtual void setWritingPreferences(const WritingPreferences &preferences) = 0;
    virtual void setShowsRawMarkdown(bool shows) = 0;
    /// Which way struck letters fly in (an application preference).
    virtual void setStrikeDirection(LetterStrikeDirection direction) { Q_UNUSED(direction); }
    /// Focus mode may widen the paper.
    virtual void setFocusMode(bool focusMode) { Q_UNUSED(focusMode); }
    /// Commits an in-place edit in progress and closes the current typing group, so the next
    /// keystroke starts a new undo step; false when the pending edit refuses to commit.
    virtual bool finishEditing() = 0;
    /// The text view, for the find bar.
    virtual QTextEdit *textView() const = 0;

Q_SIGNALS:
    void textEdited(const QString &text);
    /// The vertical scroll position, 0 at the top and 1 at the end.
    void scrollFractionChanged(double fraction);
};
