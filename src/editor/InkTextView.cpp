/*
 * A QTextEdit that installs the ink layout as its document layout and routes keys, input-method
 * events, clicks, painting, scrolling and clipboard traffic through it. Typed text goes through
 * `insertTyped`, which joins consecutive keystrokes into one undo step as long as the edit counter
 * and the caret stay where the last insertion left them. It also plays the strike and stroke
 * callbacks, and in letter mode may turn typed Markdown shortcuts into formatting. Edits the view
 * makes itself call `onWillEdit` first and set `m_performingNativeEdit`; when the host scrolls to
 * the caret later, the scrolling those edits would cause is held back. Paper layers are painted
 * under and over the text in the viewport's own paint, and Markdown and letter modes differ in
 * what the clipboard carries.
 */
#include "InkTextView.h"

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkPaperLayers.h"
#include "LetterFormatting.h"
#include "LetterSelection.h"
#include "MarkdownTaskCheckboxTag.h"
#include "Page.h"
#include "UndoStepNames.h"
#include "WendleLetterStrike.h"
#include "private/InkLineKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolTip>

#include <cmath>
#include <memory>

namespace {

// Key presses that only move the caret or the selection.
constexpr QKeySequence::StandardKey navigationKeys[] = {
    QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::MoveToNextLine,
    QKeySequence::MoveToPreviousLine,
    QKeySequence::MoveToNextPage,
    QKeySequence::MoveToPreviousPage,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToStartOfBlock,
    QKeySequence::MoveToEndOfBlock,
    QKeySequence::MoveToStartOfDocument,
    QKeySequence::MoveToEndOfDocument,
    QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::SelectNextLine,
    QKeySequence::SelectPreviousLine,
    QKeySequence::SelectNextPage,
    QKeySequence::SelectPreviousPage,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine,
    QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfBlock,
    QKeySequence::SelectStartOfDocument,
    QKeySequence::SelectEndOfDocument,
};

// The key combinations the platform binds to some standard keys, gathered once: matching an event
// against a standard key asks the platform theme for all its bindings every time, and every key
// press is matched against some thirty of them.
class KeyBindings {
public:
    // Only single-chord bindings are kept, since one key event can match only those.
    template<std::size_t N> explicit KeyBindings(const QKeySequence::StandardKey (&keys)[N])
    {
        for (const QKeySequence::StandardKey key : keys) {
            for (const QKeySequence &sequence : QKeySequence::keyBindings(key)) {
                if (sequence.count() == 1)
                    m_combinations.insert(sequence[0].toCombined());
            }
        }
    }

    // As QKeyEvent::matches() tells it: the keypad and group switch modifiers make no difference.
    bool matches(const QKeyEvent *event) const
    {
        const int combined = event->keyCombination().toCombined();
        // The keypad and group-switch bits are cleared from the event before the lookup, so a
        // keypad key finds the same entry as the plain one.
        return m_combinations.contains(combined & ~int(Qt::KeypadModifier | Qt::GroupSwitchModifier));
    }

private:
    // Key and modifiers of each binding, packed into one integer as QKeyCombination::toCombined
    // gives it.
    QSet<int> m_combinations;
};

// One-key arrays, so the template constructor can gather bindings for a single standard key.
constexpr QKeySequence::StandardKey undoKeys[] = {QKeySequence::Undo};
constexpr QKeySequence::StandardKey lineStartKeys[] = {QKeySequence::MoveToStartOfLine};
constexpr QKeySequence::StandardKey selectLineStartKeys[] = {QKeySequence::SelectStartOfLine};
constexpr QKeySequence::StandardKey redoKeys[] = {QKeySequence::Redo};

// Text a key press types, as the text control accepts it.
bool isTypedText(const QKeyEvent *event)
{
    // Only the first character decides. Format controls, printable and private-use characters, a
    // surrogate pair and a tab count as typing; other control characters do not.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format || c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return true;
    return c == u'\t';
}

} // namespace

InkTextView::InkTextView(QWidget *parent)
    : QTextEdit(parent)
{
    // The ink layout replaces the document's default layout, so caret geometry, hit testing and
    // drawing all go through it.
    m_layout = new InkLayoutManager(document());
    // Without the viewport as paint device text would be shaped at 72 dpi.
    m_layout->setPaintDevice(viewport());
    document()->setDocumentLayout(m_layout);
    // The cursor width lived on the layout that was just replaced.
    setCursorWidth(1);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    // The view starts in letter mode: rich text is accepted and the letter's accessible name is
    // set.
    setUsesMarkdownSource(false);
    m_strike = new WendleLetterStrike(viewport());
    m_undoNames = new UndoStepNames(document());

    // Counts every document change. Typing compares this counter to tell whether anything else
    // edited the document since the last keystroke.
    connect(document(), &QTextDocument::contentsChange, this, [this] { ++m_edits; });
    // Any caret move not made by typing closes the typing group, so the next key press starts a
    // new undo step.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!m_inTyping)
            m_typingGroupOpen = false;
    });
    // Background layout and height changes are passed to the view, which scrolls or moves its
    // pixels to match.
    connect(m_layout, &InkLayoutManager::contentShifted, this, &InkTextView::followShiftedContent);
    connect(m_layout, &InkLayoutManager::contentMoved, this, &InkTextView::moveContent);
}

InkTextView::~InkTextView() = default;

void InkTextView::setMarkdownLineKeys(bool on)
{
    m_markdownLineKeys = on;
}

void InkTextView::setUsesMarkdownSource(bool markdown)
{
    // Markdown mode refuses rich text, so pastes arrive as plain source.
    m_usesMarkdownSource = markdown;
    setAcceptRichText(!markdown);
    setAccessibleName(markdown ? tr("Markdown editor") : tr("Letter. Native text editor."));
}

bool InkTextView::hasMarkedText() const
{
    // Composition is read from the pre-edit text of the caret's block rather than from a flag, so
    // it is never out of step with the text control.
    const QTextBlock block = textCursor().block();
    return block.isValid() && !block.layout()->preeditAreaText().isEmpty();
}

void InkTextView::breakUndoCoalescing()
{
    // The next insertion opens a new edit block instead of joining the previous one.
    m_typingGroupOpen = false;
}

void InkTextView::undoEdit()
{
    // The flag is raised only around the undo itself. The typing group is closed afterwards, so
    // typing after an undo is its own step.
    m_undoing = true;
    undo();
    m_undoing = false;
    breakUndoCoalescing();
}

void InkTextView::redoEdit()
{
    m_undoing = true;
    redo();
    m_undoing = false;
    breakUndoCoalescing();
}

// ----------------------------------------------------------------------------------------------
// Typing

void InkTextView::insertTyped(const QString &text, bool composed)
{
    // A strike letter is only worked out in Markdown mode. `m_typingStrike` tells it whether this
    // text came from a non-command key press.
    const std::optional<QString> letter
        = m_usesMarkdownSource ? WendleLetterStrike::letter(text, m_typingStrike, composed) : std::nullopt;
    // The stroke kind and the caret rectangle before the insertion are taken first, so a wrap onto
    // the next line can be detected afterwards. The check is skipped for text that itself holds a
    // line break.
    const std::optional<StrokeKind> stroke = Stroke::forInsertion(text, composed);
    std::optional<QRectF> before;
    if (stroke && !Stroke::containsLineBreak(text))
        before = insertionRect(textCursor().selectionStart());

    if (onWillEdit)
        onWillEdit();
    m_performingNativeEdit = true;
    const QTextCursor selection = textCursor();
    // In letter mode, typed text may be turned into formatting (a Markdown shortcut) instead of
    // being inserted. Composed text and Markdown mode never are.
    const std::optional<LetterFormatting::ShortcutReplacement> shortcut = m_usesMarkdownSource || composed
        ? std::nullopt
        : LetterFormatting::markdownReplacement(
            *this, text, selection.selectionStart(), selection.selectionEnd() - selection.selectionStart());
    if (shortcut)
        LetterFormatting::applyReplacement(*this, *shortcut);
    else
        insertIntoTypingGroup(text);
    // Composition state is refreshed after the insertion, so the layout draws the composed letters
    // plainly.
    m_layout->setComposing(hasMarkedText());
    if (letter && !hasMarkedText())
        m_strike->showAfterInsertion(*letter, this);

    if (stroke && onStroke) {
        onStroke(*stroke);
        if (before && !hasMarkedText()) {
            const std::optional<QRectF> after = insertionRect(textCursor().position());
            // If the new caret's centre lies at or below the old caret's bottom, the insertion
            // wrapped onto a new line and a carriage stroke follows. For example, an old caret
            // spanning 100 to 120 and a new centre at 130 is a wrap.
            if (after && after->center().y() >= before->bottom())
                onStroke(StrokeKind::carriage);
        }
    }
    m_performingNativeEdit = false;
}

void InkTextView::insertIntoTypingGroup(const QString &text)
{
    QTextCursor cursor = textCursor();
    // The previous edit block is joined only when typing left the group open, the edit counter
    // shows no other change since, the caret is where typing left it, and nothing is selected.
    // Otherwise a new undo step begins.
    const bool join = m_typingGroupOpen && m_edits == m_typingGroupEdits
        && cursor.position() == m_typingGroupCaret && !cursor.hasSelection();
    // While set, the cursor-moved handler leaves the typing group open during this insertion.
    m_inTyping = true;
    if (join)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    placeTypedCaret(cursor);
    m_inTyping = false;
    // The counter and the caret after this insertion are remembered for the next join test.
    m_typingGroupOpen = true;
    m_typingGroupEdits = m_edits;
    m_typingGroupCaret = cursor.position();
}

void InkTextView::placeTypedCaret(const QTextCursor &cursor)
{
    // Scrolling is held only when the host scrolls to the caret later, the edit is one the view
    // makes itself, and nothing is composing.
    if (!m_scrollsToCaretLater || !m_performingNativeEdit || hasMarkedText()) {
        setTextCursor(cursor);
        return;
    }
    holdingScroll([&] { setTextCursor(cursor); });
}

void InkTextView::holdingScroll(const std::function<void()> &edit)
{
    // The deferred update brings the caret onto its line, and every scroll moves the viewport's
    // pixels: the text control scrolling to it here as well would move them twice.
    QScrollBar *down = verticalScrollBar();
    QScrollBar *across = horizontalScrollBar();
    const int wasDown = down->value();
    const int wasAcross = across->value();
    {
        // Scroll-bar signals are blocked so nothing reacts to the passing scroll. The old values
        // are then put back while the signals are still blocked.
        const QSignalBlocker holdDown(down);
        const QSignalBlocker holdAcross(across);
        edit();
        down->setValue(wasDown);
        across->setValue(wasAcross);
    }
    // A range that shrank kept a bar from going back: the text moves as the bar did.
    if (down->value() != wasDown || across->value() != wasAcross)
        scrollContentsBy(wasAcross - across->value(), wasDown - down->value());
}

bool InkTextView::handleClipboardKeys(QKeyEvent *event)
{
    // Only paste and cut are taken here, and only when the host scrolls later and nothing is
    // composing; any other key returns false for the next handler.
    if (!m_scrollsToCaretLater || hasMarkedText()
        || !(event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)))
        return false;
    // A paste or a cut feeds the paper by its lines; the text control would scroll to the caret
    // before the deferred update brings it onto its line.
    holdingScroll([&] { QTextEdit::keyPressEvent(event); });
    return true;
}

std::optional<QRectF> InkTextView::insertionRect(int position) const
{
    // Positions outside 0 to characterCount() − 1, or a caret with no height, give no rectangle.
    // Callers then skip the wrap check.
    if (position < 0 || position >= document()->characterCount())
        return std::nullopt;
    const QRectF rect = m_layout->caretRect(position);
    if (rect.height() <= 0)
        return std::nullopt;
    return rect;
}

// ----------------------------------------------------------------------------------------------
// Keys

void InkTextView::keyPressEvent(QKeyEvent *event)
{
    // The strike plays only for Markdown mode and keys without command modifiers. The flag is
    // cleared again once the key is handled.
    m_typingStrike = m_usesMarkdownSource && !KeySoundFilter::isCommand(event->modifiers());
    // The sound filter decides whether this press, auto-repeat included, is reported as a
    // key-down.
    if (onKeyEvent && m_soundKeys.keyDown(event->key(), event->isAutoRepeat(), event->modifiers()))
        onKeyEvent({InkKeyEvent::Phase::down, event->key()});

    // Handlers are tried in order, and the first that takes the key wins. Undo comes first so its
    // shortcut is never typed. A key no handler takes goes to the text control, after a navigation
    // stroke if it is a navigation key and nothing is composing.
    if (!handleUndoKeys(event) && !handleTyping(event) && !handleErase(event) && !handleHome(event)
        && !handleClipboardKeys(event)) {
        if (onStroke && isNavigation(event) && !hasMarkedText())
            onStroke(StrokeKind::navigation);
        QTextEdit::keyPressEvent(event);
    }
    m_typingStrike = false;
}

void InkTextView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_soundKeys.keyUp(event->key(), event->isAutoRepeat()) && onKeyEvent)
        onKeyEvent({InkKeyEvent::Phase::up, event->key()});
    QTextEdit::keyReleaseEvent(event);
}

void InkTextView::focusOutEvent(QFocusEvent *event)
{
    // Held keys are forgotten when focus leaves, so none stays down in the filter.
    m_soundKeys.clear();
    QTextEdit::focusOutEvent(event);
}

bool InkTextView::handleUndoKeys(QKeyEvent *event)
{
    // Built once on first use; later presses only look them up in a set.
    static const KeyBindings undo(undoKeys);
    static const KeyBindings redo(redoKeys);
    if (undo.matches(event)) {
        undoEdit();
    } else if (redo.matches(event)) {
        redoEdit();
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool InkTextView::handleTyping(QKeyEvent *event)
{
    // Keys with command modifiers are never typed here; they fall through to the shortcuts and the
    // text control.
    if (isReadOnly() || KeySoundFilter::isCommand(event->modifiers()))
        return false;
    QString text;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shift+Return is the way to a plain line break inside a list or a quote.
        if (m_markdownLineKeys && !(event->modifiers() & Qt::ShiftModifier) && !hasMarkedText()) {
            // `returnEdit` may continue a list or a quote as one undo step with a carriage stroke.
            // When it gives nothing, a plain newline is typed.
            if (const auto edit = InkLineKeys::returnEdit(textCursor())) {
                replaceAsOneStep(edit->from, edit->to, edit->text, StrokeKind::carriage);
                event->accept();
                return true;
            }
        }
        // Return and Enter both type one newline through the ordinary typing path.
        text = QStringLiteral("\n");
    } else if (isTypedText(event))
        text = event->text();
    else
        return false;
    insertTyped(text);
    event->accept();
    return true;
}

bool InkTextView::handleErase(QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || isReadOnly()
        || KeySoundFilter::isCommand(event->modifiers()))
        return false;
    // The edit counter shows whether the key removed anything. An erase that changes nothing, such
    // as Backspace at the document's start, plays no stroke.
    const quint64 edits = m_edits;
    if (onWillEdit)
        onWillEdit();
    m_performingNativeEdit = true;
    // The text control performs the erase itself, with the native-edit flag set around it.
    QTextEdit::keyPressEvent(event);
    if (m_edits != edits && onStroke)
        onStroke(StrokeKind::erase);
    m_performingNativeEdit = false;
    return true;
}

bool InkTextView::handleHome(QKeyEvent *event)
{
    static const KeyBindings lineStart(lineStartKeys);
    static const KeyBindings selectLineStart(selectLineStartKeys);
    const bool select = selectLineStart.matches(event);
    if (!m_markdownLineKeys || hasMarkedText() || (!select && !lineStart.matches(event)))
        return false;
    // When `homeTarget` gives no position, the key goes on to the text control as usual.
    const std::optional<int> target = InkLineKeys::homeTarget(textCursor());
    if (!target)
        return false;
    if (onStroke)
        onStroke(StrokeKind::navigation);
    QTextCursor cursor = textCursor();
    // With shift the anchor is kept, so the selection extends; plain Home moves both ends.
    cursor.setPosition(*target, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    event->accept();
    return true;
}

void InkTextView::replaceAsOneStep(int from, int to, const QString &text, StrokeKind stroke)
{
    // The typing group is closed before and after, so the replacement is one undo step that never
    // merges with typing.
    breakUndoCoalescing();
    if (onWillEdit)
        onWillEdit();
    m_performingNativeEdit = true;
    QTextCursor cursor = textCursor();
    // Selecting from `from` to `to` and inserting replaces that range; with from equal to to it is
    // a plain insertion.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    m_inTyping = true;
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    placeTypedCaret(cursor);
    m_inTyping = false;
    breakUndoCoalescing();
    if (onStroke)
        onStroke(stroke);
    m_performingNativeEdit = false;
}

bool InkTextView::isNavigation(QKeyEvent *event)
{
    static const KeyBindings navigation(navigationKeys);
    return navigation.matches(event);
}

// ----------------------------------------------------------------------------------------------
// Input methods

void InkTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Whether text was composing before this event decides below whether the commit finishes a
    // composition.
    const bool markedBefore = hasMarkedText();
    if (!event->preeditString().isEmpty() && onInteraction)
        onInteraction();
    const QString commit = event->commitString();
    // An event with no commit only changes the pre-edit text, so the text control handles it
    // directly.
    if (commit.isEmpty()) {
        QTextEdit::inputMethodEvent(event);
    } else {
        // Dead keys and compose sequences commit without composing first: they are typing.
        const std::optional<QString> letter = m_usesMarkdownSource
            ? WendleLetterStrike::letter(commit, !markedBefore, markedBefore)
            : std::nullopt;
        const std::optional<StrokeKind> stroke = Stroke::forInsertion(commit, markedBefore);
        std::optional<QRectF> before;
        if (stroke && !Stroke::containsLineBreak(commit))
            before = insertionRect(textCursor().selectionStart());
        if (onWillEdit)
            onWillEdit();
        m_performingNativeEdit = true;
        QTextEdit::inputMethodEvent(event);
        // Input-method commits never join the typing group.
        breakUndoCoalescing();
        if (letter && !hasMarkedText())
            m_strike->showAfterInsertion(*letter, this);
        if (stroke && onStroke) {
            onStroke(*stroke);
            const std::optional<QRectF> after = insertionRect(textCursor().position());
            if (before && after && !hasMarkedText() && after->center().y() >= before->bottom())
                onStroke(StrokeKind::carriage);
        }
        m_performingNativeEdit = false;
    }
    const bool markedNow = hasMarkedText();
    // The composition cursor defaults to the end of the pre-edit text, then takes the start of the
    // event's Cursor attribute when there is one. For example, a 4-unit pre-edit with a Cursor
    // attribute at 2 gives 2.
    m_compositionCursor = int(event->preeditString().size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_compositionCursor = attribute.start;
    }
    m_layout->setComposing(markedNow);
    // Only the change from composing to not composing repaints the viewport and tells the host.
    if (markedBefore && !markedNow) {
        viewport()->update();
        if (onCompositionEnd)
            onCompositionEnd();
    }
}

QVariant InkTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        // While composing, the candidate window follows the input method's cursor inside the
        // composed text, not the text cursor at its start.
        const QRectF composing = m_layout->compositionCaretRect(textCursor().block(), m_compositionCursor);
        // An empty composition rectangle means nothing composes, so the drawn caret is used
        // instead. Either rectangle is projected onto the rolled paper, moved by the scroll, then
        // offset by the viewport's position in the widget.
        const QRectF rect = composing.isEmpty()
            ? drawnCaretRect(textCursor().position())
            : m_layout->projectedRect(composing).translated(
                -horizontalScrollBar()->value(), -verticalScrollBar()->value());
        return rect.translated(viewport()->pos());
    }
    return QTextEdit::inputMethodQuery(query);
}

QRectF InkTextView::drawnCaretRect(int position) const
{
    // The flat caret rectangle is projected onto the roll, then moved from document to viewport
    // coordinates by subtracting the scroll values.
    const QRectF rect = m_layout->projectedRect(m_layout->caretRect(position));
    return rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

// ----------------------------------------------------------------------------------------------
// Mouse, scrolling, size

void InkTextView::mousePressEvent(QMouseEvent *event)
{
    // Paper layers get left clicks first, before the host is told of an interaction.
    if (m_paperLayers && event->button() == Qt::LeftButton && m_paperLayers->press(event->position())) {
        event->accept();
        return;
    }
    if (onInteraction)
        onInteraction();
    // A click with any of these modifiers is left to the text control, so shift-click selection
    // and the like keep working.
    const Qt::KeyboardModifiers modifiers
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->button() == Qt::LeftButton && !(event->modifiers() & modifiers) && !isReadOnly()
        && !hasMarkedText() && handlePaperClick(event)) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

bool InkTextView::handlePaperClick(QMouseEvent *event)
{
    // Viewport coordinates become document coordinates by adding the scroll values.
    const QPointF point
        = event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (toggleTaskCheckbox(point))
        return true;
    const std::optional<PaperHit> hit = m_layout->paperElement(point);
    if (!hit)
        return false;
    // Table rows go to the host. Without a handler, or when it declines, the click falls through
    // to the text control.
    if (hit->element->kind() == InkPaperElement::Kind::row)
        return onTableClick && onTableClick(*hit, point);
    setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = textCursor();
    // Any other element puts the caret just after its first source character, clamped to the last
    // position. For example, an element at 10 puts the caret at 11.
    cursor.setPosition(std::min(hit->element->sourceLocation() + 1, document()->characterCount() - 1));
    setTextCursor(cursor);
    return true;
}

bool InkTextView::toggleTaskCheckbox(const QPointF &point)
{
    // After a fuzzy hit test, the hit position and its neighbours on either side are checked for a
    // checkbox property, since a click on the box may land beside the character that carries it.
    const int position = m_layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return false;
    std::optional<MarkdownTaskCheckboxTag> tag;
    int toggleLocation = 0;
    for (const int at : {position, position - 1, position + 1}) {
        // characterCount() − 1 leaves out the document's final paragraph separator.
        if (at < 0 || at >= document()->characterCount() - 1)
            continue;
        const QVariant value = m_layout->formatAt(at).property(InkAttribute::taskCheckbox);
        if (value.canConvert<MarkdownTaskCheckboxTag>()) {
            tag = value.value<MarkdownTaskCheckboxTag>();
            // The tag's toggle offset is relative to the start of its block.
            toggleLocation = document()->findBlock(at).position() + tag->toggleOffset;
            break;
        }
    }
    // There must be a character before the toggled range and room for the whole range before the
    // document's end; otherwise the click is not a toggle.
    if (!tag || toggleLocation < 1 || tag->toggleLength < 1
        || toggleLocation + tag->toggleLength >= document()->characterCount())
        return false;
    // The box is drawn over the opening bracket and the two characters after it; compare on the
    // flat layout.
    const QPointF flat = m_layout->unprojectedPoint(point);
    // The box runs from the caret before the bracket to the caret two characters past the toggled
    // one. For example, with the toggle at 5, it spans from the left of 4 to the left of 7,
    // widened by 8 on each side and 4 above and below.
    const QRectF first = m_layout->caretRect(toggleLocation - 1);
    const QRectF last = m_layout->caretRect(toggleLocation + 2);
    // The width is floored at zero when the second caret lies left of the first.
    QRectF box(first.left(), first.top(), std::max(last.left() - first.left(), 0.0), first.height());
    box.adjust(-8, -4, 8, 4);
    if (!box.contains(flat))
        return false;

    // The selection and the scroll are saved so the toggle leaves both where they were.
    const int anchor = textCursor().anchor();
    const int caret = textCursor().position();
    const int scroll = verticalScrollBar()->value();
    if (onWillEdit)
        onWillEdit();
    breakUndoCoalescing();
    QTextCursor toggle(document());
    toggle.setPosition(toggleLocation);
    toggle.setPosition(toggleLocation + tag->toggleLength, QTextCursor::KeepAnchor);
    // The named scope gives the undo step its name while the edit block below runs.
    const UndoStepNames::Scope named(*m_undoNames, tr("Toggle Task"));
    toggle.beginEditBlock();
    // A checked box is cleared with a space, and an unchecked one gets an x.
    toggle.insertText(tag->checked ? QStringLiteral(" ") : QStringLiteral("x"));
    toggle.endEditBlock();
    breakUndoCoalescing();
    const int end = document()->characterCount() - 1;
    QTextCursor restored(document());
    // The saved positions are clamped to the document's range, since the replacement may be
    // shorter than the text it replaced.
    restored.setPosition(std::clamp(anchor, 0, end));
    restored.setPosition(std::clamp(caret, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(restored);
    verticalScrollBar()->setValue(scroll);
    // The box was ticked where the writer looks, not at the caret: the paper stays put.
    if (onInteraction)
        onInteraction();
    return true;
}

void InkTextView::paintEvent(QPaintEvent *event)
{
    // On the rolled paper a change anywhere may move every line, and the caret is not drawn
    // where the text control thinks it is.
    const bool rolled = m_layout->rollGeometry().has_value();
    // On rolled paper a partial repaint is widened to the whole viewport.
    if (rolled && event->rect() != viewport()->rect())
        viewport()->update();
    // On flat paper the layout draws only the lines the region reaches.
    if (!rolled)
        m_layout->setPaintRegion(
            event->region().translated(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (m_paperLayers) {
        // Under the capsule's housing and the rail's bar the paper and its text are hidden anyway.
        const QRegion under = event->region() - m_paperLayers->opaqueRegion();
        if (!under.isEmpty()) {
            QPainter painter(viewport());
            // The layers under the text paint only inside the exposed region that the opaque
            // layers over it do not cover.
            painter.setClipRegion(under);
            m_paperLayers->paintUnder(painter, under.boundingRect(), scroll);
        }
    }
    QTextEdit::paintEvent(event);
    // The region is cleared right after the text paint, so a paint that sets none draws every
    // line.
    m_layout->setPaintRegion(std::nullopt);
    if (m_paperLayers) {
        QPainter painter(viewport());
        // The layers over the text are clipped to the exposed region and painted last, on top of
        // the text.
        painter.setClipRegion(event->region());
        m_paperLayers->paintOver(painter, event->rect(), scroll);
    }
}

void InkTextView::setPaperLayers(InkPaperLayers *layers)
{
    m_paperLayers = layers;
    // The layers draw every pixel of the paper: a background filled first would be thrown away,
    // over the whole lamp's pool at each line fed by night.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, layers != nullptr);
    viewport()->update();
}

bool InkTextView::viewportEvent(QEvent *event)
{
    // A paper layer's tooltip wins over the text control's; an empty one lets the event go on.
    if (m_paperLayers && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = m_paperLayers->toolTip(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
    }
    return QTextEdit::viewportEvent(event);
}

void InkTextView::wheelEvent(QWheelEvent *event)
{
    // The host is told the reader scrolled by hand before the wheel moves the view.
    if (onManualScroll)
        onManualScroll();
    QTextEdit::wheelEvent(event);
}

void InkTextView::contextMenuEvent(QContextMenuEvent *event)
{
    // In an editable view, a right click on a table row shows the host's table menu. A null menu
    // falls back to the standard menu.
    if (!isReadOnly() && tableMenu) {
        const QPointF point
            = QPointF(event->pos()) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const std::optional<PaperHit> hit = m_layout->paperElement(point);
        if (hit && hit->element->kind() == InkPaperElement::Kind::row) {
            if (const std::unique_ptr<QMenu> menu {tableMenu(*hit, point)}) {
                menu->exec(event->globalPos());
                event->accept();
                return;
            }
        }
    }
    if (contextMenuItems) {
        // The host adds its items to the standard menu, given the document position under the
        // click. The menu is deleted when it goes out of scope after exec returns.
        const std::unique_ptr<QMenu> menu {createStandardContextMenu(event->pos())};
        contextMenuItems(*menu, cursorForPosition(event->pos()).position());
        menu->exec(event->globalPos());
        event->accept();
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

void InkTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The layout learns the new visible rectangle before the host lays itself out again.
    updateVisibleRect();
    if (onLayout)
        onLayout();
}

void InkTextView::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    if (m_paperLayers && (dx || dy)) {
        // The scroll carried the fixed layers along with the paper: draw them again there and
        // where they belong.
        const QRegion fixed = m_paperLayers->fixedRegion();
        viewport()->update(fixed.translated(dx, dy) + fixed);
    }
    // Every scroll tells the layout what is now in view, since drawing and the end-of-text bound
    // depend on it.
    updateVisibleRect();
}

void InkTextView::followShiftedContent(qreal dy)
{
    // Blocks above the view settled to another height and the view scrolls by as much, so the
    // same text stays in view. The scroll moved what was drawn, as if the text had stayed where
    // it was: it is drawn again where it is now, or it would show twice.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(dy));
    viewport()->update();
}

void InkTextView::moveContent(qreal from, qreal dy)
{
    QRect below = viewport()->rect();
    // This is the part of the viewport at or below `from`, rounded up to whole pixels and never
    // above the top. For example, from 250 with a scroll of 100 gives a top of 150.
    below.setTop(std::max(int(std::ceil(from - verticalScrollBar()->value())), 0));
    if (below.isEmpty())
        return;
    // The rolled paper bends every line anew wherever it lies.
    if (m_layout->rollGeometry() || dy != std::round(dy)) {
        viewport()->update(m_layout->rollGeometry() ? viewport()->rect() : below);
        return;
    }
    // On flat paper with a whole-pixel move, the pixels below are scrolled rather than drawn
    // again.
    viewport()->scroll(0, int(dy), below);
}

void InkTextView::updateVisibleRect()
{
    m_layout->setVisibleRect(QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(),
        viewport()->width(), viewport()->height()));
}

// ----------------------------------------------------------------------------------------------
// Clipboard and drops

QMimeData *InkTextView::createMimeDataFromSelection() const
{
    if (m_usesMarkdownSource) {
        // Markdown source travels as plain text only.
        auto *mime = new QMimeData;
        // selectedText marks block breaks with U+2029, which becomes a newline for the plain-text
        // clipboard.
        QString text = textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, u'\n');
        mime->setText(text);
        return mime;
    }
    // Qt's own selection data lists only its own formats, so copy them beside ours.
    auto *mime = new QMimeData;
    // The letter's own format carries the emphasis runs. It is added only when there is a
    // selection to encode.
    if (const std::optional<QByteArray> data = encodedSelection())
        mime->setData(LetterSelection::mimeType(), *data);
    // The base data is owned here only long enough to copy each of its formats across.
    const std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    for (const QString &format : base->formats())
        mime->setData(format, base->data(format));
    return mime;
}

void InkTextView::insertLines(QTextCursor &cursor, const QString &text)
{
    // Whole lines put in at a line's start go in after the line break above instead, the same
    // text: the document keeps the line below as the block it was, so that it is not laid out,
    // styled and drawn again as a new one.
    const int at = cursor.position();
    const QTextBlock below = cursor.block();
    const QTextBlock above = below.previous();
    // A plain insertion is used unless nothing is selected, the text ends with a line break, the
    // caret is at the start of a block that has a block above it, and both blocks share their
    // block and character formats.
    if (cursor.hasSelection() || !text.endsWith(u'\n') || at != below.position() || !above.isValid()
        || above.blockFormat() != below.blockFormat() || above.charFormat() != below.charFormat()) {
        cursor.insertText(text);
        return;
    }
    QTextCursor before(cursor);
    before.setPosition(at - 1);
    // The character format just before the break must match the one at the caret, or the moved
    // text would take a different format.
    if (before.charFormat() != cursor.charFormat()) {
        cursor.insertText(text);
        return;
    }
    // The text edit reads "\r\n" as one line break.
    const qsizetype lineBreak = text.endsWith(QStringLiteral("\r\n")) ? 2 : 1;
    // For example, pasting "a\nb\n" at the start of block "c", below block "x", inserts "\na\nb"
    // at the end of "x". The result is x, a, b, c, with "c" still the same block, and the caret is
    // put back at the start of "c".
    before.insertText(u'\n' + QStringView(text).chopped(lineBreak));
    cursor.setPosition(before.position() + 1);
}

bool InkTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // Markdown mode takes plain text, or images the host says it can take.
    if (m_usesMarkdownSource)
        return source->hasText() || (canDropImages && canDropImages(source));
    return source->hasFormat(LetterSelection::mimeType()) || source->hasHtml() || source->hasText();
}

void InkTextView::insertFromMimeData(const QMimeData *source)
{
    if (m_usesMarkdownSource) {
        // Images go to the host first. The second argument is false for a paste here and true for
        // a drop in dropEvent.
        if (onDropImages && onDropImages(source, false))
            return;
        if (source->hasText()) {
            // An edit block of its own, or Qt would merge the paste into the typing before it.
            breakUndoCoalescing();
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            insertLines(cursor, source->text());
            cursor.endEditBlock();
            setTextCursor(cursor);
            breakUndoCoalescing();
        }
        return;
    }
    // The letter's own format comes first and keeps its formatting. Data that does not decode
    // falls through to HTML or plain text.
    if (source->hasFormat(LetterSelection::mimeType())
        && decodeSelection(source->data(LetterSelection::mimeType())))
        return;
    if (source->hasHtml()) {
        // Rich text from other programs keeps the emphasis a letter can hold, nothing else.
        QTextDocument rich;
        rich.setHtml(source->html());
        QString text = rich.toRawText();
        text.replace(QChar::ParagraphSeparator, u'\n');
        QList<TextFormatRun> runs;
        for (QTextBlock block = rich.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                TextEmphasis emphasis;
                // Any weight at or above bold counts as bold.
                if (format.fontWeight() >= QFont::Bold)
                    emphasis |= TextEmphasis::bold;
                if (format.fontItalic())
                    emphasis |= TextEmphasis::italic;
                if (format.fontUnderline())
                    emphasis |= TextEmphasis::underline;
                if (format.fontStrikeOut())
                    emphasis |= TextEmphasis::strikethrough;
                if (!emphasis.isEmpty())
                    runs.append(TextFormatRun(it.fragment().position(), it.fragment().length(), emphasis));
            }
        }
        insertLetterText(text, Page::validated(runs, text));
        return;
    }
    if (source->hasText())
        insertLetterText(source->text(), {});
}

std::optional<QByteArray> InkTextView::encodedSelection() const
{
    const QTextCursor cursor = textCursor();
    // With no selection nothing is encoded, so no letter format goes on the clipboard.
    if (!cursor.hasSelection())
        return std::nullopt;
    LetterSelection selection;
    selection.text = cursor.selectedText();
    selection.text.replace(QChar::ParagraphSeparator, u'\n');
    const int start = cursor.selectionStart();
    for (const TextFormatRun &run : LetterFormatting::runs(*document())) {
        // Each document run is clipped to the selection and made relative to its start. For
        // example, a run over 5 to 15 with a selection from 10 to 20 becomes 0 to 5.
        const qint64 from = std::max<qint64>(run.location, start);
        const qint64 to = std::min<qint64>(run.location + run.length, cursor.selectionEnd());
        if (from < to)
            selection.formatting.append(TextFormatRun(from - start, to - from, run.emphasis));
    }
    return encodeLetterSelection(selection);
}

bool InkTextView::decodeSelection(const QByteArray &data)
{
    const std::optional<LetterSelection> selection = decodeLetterSelection(data);
    // Undecodable data returns false, so the caller tries HTML or text instead.
    if (!selection)
        return false;
    insertLetterText(selection->text, Page::validated(selection->formatting, selection->text));
    return true;
}

void InkTextView::insertLetterText(const QString &text, const QList<TextFormatRun> &runs)
{
    breakUndoCoalescing();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    // The selection is replaced by text with an empty format, then each run is applied relative to
    // the insertion's start. Everything happens in one edit block, so a paste is one undo step.
    cursor.removeSelectedText();
    const int start = cursor.position();
    cursor.insertText(text, QTextCharFormat());
    const int end = cursor.position();
    for (const TextFormatRun &run : runs) {
        QTextCursor styled(document());
        styled.setPosition(start + int(run.location));
        styled.setPosition(start + int(run.location + run.length), QTextCursor::KeepAnchor);
        styled.setCharFormat(LetterFormatting::attributes(run.emphasis));
    }
    cursor.endEditBlock();
    // The caret ends after the inserted text, not at a run's end.
    cursor.setPosition(end);
    setTextCursor(cursor);
    breakUndoCoalescing();
}

void InkTextView::dragEnterEvent(QDragEnterEvent *event)
{
    // Images the host accepts are taken as copies; anything else is left to the text control's
    // drag handling.
    if (m_usesMarkdownSource && canDropImages && canDropImages(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void InkTextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_usesMarkdownSource && canDropImages && canDropImages(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void InkTextView::dropEvent(QDropEvent *event)
{
    if (m_usesMarkdownSource && onDropImages && canDropImages && canDropImages(event->mimeData())) {
        const QPointF point
            = event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // The caret moves to the drop point first, so the host inserts the images there. An
        // out-of-range hit leaves the caret where it was.
        const int position = m_layout->hitTest(point, Qt::FuzzyHit);
        if (position >= 0 && position < document()->characterCount()) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(position);
            setTextCursor(cursor);
        }
        // When the host declines, the text control handles the drop itself.
        if (onDropImages(event->mimeData(), true)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    QTextEdit::dropEvent(event);
}
