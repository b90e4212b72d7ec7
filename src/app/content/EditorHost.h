#pragma once

#include "InkKeyEvent.h"
#include "LetterStrikeDirection.h"
#include "ScopedImageAccess.h"
#include "WritingPreferences.h"

#include <QUuid>
#include <QWidget>

#include <optional>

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
    /// Where the document lies (empty while untitled) and the folder access granted for it: the
    /// base from which the paper reads the pictures the text links.
    virtual void setDocumentLocation(const QString &filePath, const std::optional<ScopedImageAccess> &access)
    {
        Q_UNUSED(filePath);
        Q_UNUSED(access);
    }
    /// The desktop asks for reduced motion: no paper feed, no flying letters.
    virtual void setReduceMotion(bool reduce) { Q_UNUSED(reduce); }
    /// Focus mode may widen the paper.
    virtual void setFocusMode(bool focusMode) { Q_UNUSED(focusMode); }
    /// Commits an in-place edit in progress and closes the current typing group, so the next
    /// keystroke starts a new undo step; false when the pending edit refuses to commit.
    virtual bool finishEditing() = 0;
    /// Drops an in-place edit in progress without writing it.
    virtual void discardEditing() { }
    /// The text view, for the find bar.
    virtual QTextEdit *textView() const = 0;

Q_SIGNALS:
    void textEdited(const QString &text);
    /// The vertical scroll position, 0 at the top and 1 at the end.
    void scrollFractionChanged(double fraction);
    /// A key went down or came up while typing, for the key sounds.
    void keyEvent(const InkKeyEvent &event);
    /// An in-place edit (a table cell) began or stopped holding text that is not in the page.
    void editingDraftChanged(bool drafting);
};
