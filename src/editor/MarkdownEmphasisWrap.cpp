/*
 * Wraps a Markdown source selection in emphasis markers. markers() picks the opening and closing
 * strings for one emphasis. wrapSelection() then replaces the editor's selection with the text
 * between those markers as one edit block, and reselects the inner text when the document reads
 * back what was written. For code, the fence is one backtick longer than the longest run found by
 * longestBacktickRun(), so no run inside the selection can close it early.
 */
#include "MarkdownEmphasisWrap.h"

#include "InkTextView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace MarkdownEmphasisWrap {

namespace {

// Counts consecutive backticks, resetting on any other character, and keeps the largest count:
// "a``b```c" gives 3, and text without backticks (or empty text) gives 0.
qsizetype longestBacktickRun(QStringView text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

std::optional<Markers> markers(QStringView selected, TextEmphasis emphasis)
{
    if (emphasis == TextEmphasis::bold)
        return Markers {QStringLiteral("**"), QStringLiteral("**")};
    if (emphasis == TextEmphasis::italic)
        return Markers {QStringLiteral("*"), QStringLiteral("*")};
    if (emphasis == TextEmphasis::strikethrough)
        return Markers {QStringLiteral("~~"), QStringLiteral("~~")};
    if (emphasis != TextEmphasis::code)
        return std::nullopt;

    // The fence is one longer than the longest inner run: "a``b" has a run of 2, so the fence is
    // three backticks; an empty selection gets a single backtick.
    const QString fence(longestBacktickRun(selected) + 1, u'`');
    bool padded = false;
    if (!selected.isEmpty()) {
        const bool allSpaces
            = std::all_of(selected.begin(), selected.end(), [](QChar c) { return c == u' '; });
        const QChar first = selected.front();
        const QChar last = selected.back();
        // A space goes inside the fences when the text starts or ends with a backtick ("`x" is
        // padded), or starts or ends with a space without being all spaces (" x" is padded, "   "
        // is not). Empty text is never padded.
        padded = first == u'`' || last == u'`' || (!allSpaces && (first == u' ' || last == u' '));
    }
    const QString inner = padded ? QStringLiteral(" ") : QString();
    return Markers {fence + inner, inner + fence};
}

bool wrapSelection(QTextEdit &editor, TextEmphasis emphasis)
{
    QTextCursor cursor = editor.textCursor();
    // While an input method is composing in the caret's block, the edit is refused, so the preedit
    // text is not disturbed.
    if (!cursor.block().layout()->preeditAreaText().isEmpty())
        return false;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // characterCount() counts the document's closing paragraph separator, so the last valid
    // position is one less.
    if (start < 0 || end > editor.document()->characterCount() - 1)
        return false;
    const QString selected = cursor.selectedText();
    const std::optional<Markers> wrap = markers(selected, emphasis);
    if (!wrap)
        return false;

    auto *inkView = qobject_cast<InkTextView *>(&editor);
    // Coalescing is broken before and after the insertion so the wrap stays its own undo step
    // apart from the typing around it.
    if (inkView)
        inkView->breakUndoCoalescing();
    const QString inserted = wrap->opening + selected + wrap->closing;
    cursor.beginEditBlock();
    cursor.insertText(inserted);
    cursor.endEditBlock();

    // Select the former selection inside the markers, if the text reads back as written.
    QTextCursor check(editor.document());
    check.setPosition(start);
    // Reads back the stretch where the insertion should now sit, clamped to the document's end. If
    // it differs from what was inserted, the caret stays where insertText() left it, just after
    // the insertion.
    check.setPosition(std::min(start + int(inserted.size()), editor.document()->characterCount() - 1),
        QTextCursor::KeepAnchor);
    if (check.selectedText() == inserted) {
        QTextCursor selection(editor.document());
        // With "**" markers, "hi" selected and a start of 10, the new selection covers 12 to 14.
        // An empty selection gives equal ends, leaving the caret between the markers.
        selection.setPosition(start + int(wrap->opening.size()));
        selection.setPosition(start + int(wrap->opening.size() + selected.size()), QTextCursor::KeepAnchor);
        editor.setTextCursor(selection);
    } else {
        editor.setTextCursor(cursor);
    }
    if (inkView)
        inkView->breakUndoCoalescing();
    return true;
}

} // namespace MarkdownEmphasisWrap
