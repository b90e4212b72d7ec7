#pragma once

#include "InkKeyEvent.h"
#include "InkPaperElement.h"
#include "KeySoundFilter.h"
#include "StrokeKind.h"
#include "TextFormatRun.h"

#include <QTextEdit>

#include <functional>
#include <optional>

class InkLayoutManager;
class InkPaperLayers;
class UndoStepNames;
class WendleLetterStrike;

/// The editor's text view: a `QTextEdit` on the paper whose document is laid out and drawn by
/// `InkLayoutManager`. On top of ordinary editing it classifies every keystroke (`onStroke`),
/// forwards key-downs and key-ups for the key sounds (`onKeyEvent`), keeps typing in undo groups
/// of its own, tells the layout about input-method composition, and handles clicks on paper
/// elements.
///
/// In Markdown mode the text is plain Markdown source, styled from outside the document. In
/// letter mode the view is rich text whose emphasis lives in the document's character formats.
class InkTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit InkTextView(QWidget *parent = nullptr);
    ~InkTextView() override;

    InkLayoutManager *inkLayout() const { return m_layout; }
    /// The overlay that strikes each typed letter onto the paper (Markdown mode).
    WendleLetterStrike *letterStrike() const { return m_strike; }

    bool usesMarkdownSource() const { return m_usesMarkdownSource; }
    void setUsesMarkdownSource(bool markdown);
    /// Return continues Markdown lists and quotes, Home stops after a line's hidden syntax; off
    /// while the raw source shows.
    void setMarkdownLineKeys(bool on);

    /// The plain paper look (font, ink) that styled text starts from; the editor sets it with the
    /// preferences.
    QTextCharFormat baseFormat() const { return m_baseFormat; }
    void setBaseFormat(const QTextCharFormat &format) { m_baseFormat = format; }

    /// True only while a key press without Ctrl or Meta is being handled in Markdown mode.
    bool typingStrike() const { return m_typingStrike; }
    /// True while the view performs an edit of its own (typing, deleting).
    bool performingNativeEdit() const { return m_performingNativeEdit; }
    /// True while an undo or redo runs.
    bool isUndoingOrRedoing() const { return m_undoing; }
    /// Whoever drives the view brings the caret into view after each of its edits (the paper
    /// editor's deferred update): typing then leaves the scroll to it.
    void setScrollsToCaretLater(bool later) { m_scrollsToCaretLater = later; }
    /// Keys whose key-down went to `onKeyEvent` and whose key-up is still due.
    const QSet<int> &heldSoundKeys() const { return m_soundKeys.heldKeys(); }
    /// Whether an input method holds marked (preedit) text.
    bool hasMarkedText() const;

    /// Types `text` as the keyboard does: one undo group per run of typing, a stroke report, and
    /// a carriage report when the caret wraps onto a new line. `composed` says that it commits
    /// input-method text.
    void insertTyped(const QString &text, bool composed = false);
    /// The next typed text starts a new undo step.
    void breakUndoCoalescing();
    /// The clipboard and drops. Markdown mode exchanges plain text only (pictures go to
    /// `onDropImages`); letter mode writes the private letter format beside Qt's own and reads it
    /// first, then rich text (keeping only emphasis), then plain text.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    /// Letter mode: the selection with its emphasis in the clipboard's coded form, or none when
    /// nothing is selected.
    std::optional<QByteArray> encodedSelection() const;
    /// Letter mode: pastes a coded letter selection over the selection as one undo step, its runs
    /// checked against its text as a page checks them. Answers whether it decoded.
    bool decodeSelection(const QByteArray &data);

    /// Undo and redo through the view, so that the editor knows they are running.
    void undoEdit();
    void redoEdit();
    /// The names of the document's undo steps ("Toggle Task"), for the Edit menu.
    UndoStepNames *undoStepNames() const { return m_undoNames; }

    /// Layers drawn under and over the text by the host (not owned), or none.
    void setPaperLayers(InkPaperLayers *layers);
    InkPaperLayers *paperLayers() const { return m_paperLayers; }

    /// The caret rectangle at a position as drawn (projected onto a rolled paper), in viewport
    /// coordinates.
    QRectF drawnCaretRect(int position) const;

    std::function<void(StrokeKind)> onStroke;
    std::function<void(const InkKeyEvent &)> onKeyEvent;
    /// After the view's size changes, and after the typing format changes without a selection.
    std::function<void()> onLayout;
    std::function<void()> onCompositionEnd;
    /// Just before an edit of the view's own.
    std::function<void()> onWillEdit;
    /// At the start of a mouse press and of input-method composition, and after a click ticked a
    /// checkbox.
    std::function<void()> onInteraction;
    /// The user scrolled by hand (wheel or touchpad).
    std::function<void()> onManualScroll;
    /// Pictures pasted or dropped in Markdown mode: answers whether it took the pictures in
    /// `mime`. `dropped` is true for a drop, which accepts pictures even beside text.
    std::function<bool(const QMimeData *mime, bool dropped)> onDropImages;
    /// Whether `mime` holds pictures that `onDropImages` would take from a drop.
    std::function<bool(const QMimeData *mime)> canDropImages;
    /// A click on a table row; answers whether it handled the click (the cell editor opens).
    std::function<bool(const PaperHit &hit, const QPointF &point)> onTableClick;
    /// The context menu for a table row (the view takes and deletes it), or none for the usual one.
    std::function<QMenu *(const PaperHit &hit, const QPointF &point)> tableMenu;
    /// Adds items to the text's context menu for the document position under the pointer (the
    /// spelling suggestions), before the menu shows.
    std::function<void(QMenu &menu, int position)> contextMenuItems;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool handleTyping(QKeyEvent *event);
    bool handleErase(QKeyEvent *event);
    bool handleUndoKeys(QKeyEvent *event);
    bool handleHome(QKeyEvent *event);
    bool handleClipboardKeys(QKeyEvent *event);
    /// Runs `edit` with the view held where it is when it scrolls to the caret (see
    /// `setScrollsToCaretLater`).
    void holdingScroll(const std::function<void()> &edit);
    /// Replaces [from, to) with `text` as an undo step of its own, reported as `stroke`.
    void replaceAsOneStep(int from, int to, const QString &text, StrokeKind stroke);
    static bool isNavigation(QKeyEvent *event);
    void insertIntoTypingGroup(const QString &text);
    /// Puts the caret where a typed edit left it.
    void placeTypedCaret(const QTextCursor &cursor);
    void updateVisibleRect();
    /// Moves what the view shows at or below document y `from` down by `dy`.
    void moveContent(qreal from, qreal dy);
    /// Scrolls along with text above the view that moved down by `dy`.
    void followShiftedContent(qreal dy);
    std::optional<QRectF> insertionRect(int position) const;
    bool handlePaperClick(QMouseEvent *event);
    bool toggleTaskCheckbox(const QPointF &point);
    void insertLetterText(const QString &text, const QList<TextFormatRun> &runs);
    /// Inserts pasted Markdown `text` at `cursor`, leaving it after the text.
    void insertLines(QTextCursor &cursor, const QString &text);

    InkLayoutManager *m_layout = nullptr;
    InkPaperLayers *m_paperLayers = nullptr;
    WendleLetterStrike *m_strike = nullptr;
    UndoStepNames *m_undoNames = nullptr;
    KeySoundFilter m_soundKeys;
    QTextCharFormat m_baseFormat;
    bool m_usesMarkdownSource = false;
    bool m_markdownLineKeys = false;
    bool m_typingStrike = false;
    bool m_performingNativeEdit = false;
    bool m_scrollsToCaretLater = false;
    bool m_undoing = false;
    bool m_inTyping = false;
    quint64 m_edits = 0; // content changes seen, to tell whether an edit did anything
    // The typing group stays open while nothing but our own typing touched text or caret.
    quint64 m_typingGroupEdits = 0;
    int m_typingGroupCaret = -1;
    bool m_typingGroupOpen = false;
    // Where the input method keeps its cursor inside the text it composes.
    int m_compositionCursor = 0;
};
