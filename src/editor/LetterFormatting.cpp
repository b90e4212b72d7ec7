/*
 * Converts letter emphasis to and from the document's character formats, and changes it.
 * forEachEmphasis is the shared reader: it clips each text fragment, and each paragraph break, to
 * a range and reports its emphasis until the visitor returns false. runs, activeEmphasis,
 * emphasisBeforeCaret, updateEmphasis and markdownReplacement all read through it. Writes use
 * attributes to turn an emphasis into a format carrying the InkAttribute::emphasis key, and run
 * inside QTextCursor edit blocks. markdownReplacement only computes a replacement;
 * applyReplacement carries it out.
 */
#include "LetterFormatting.h"

#include "InkAttribute.h"
#include "InkTextView.h"
#include "MarkdownFence.h"
#include "MarkdownShortcut.h"
#include "Page.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace LetterFormatting {

namespace {

// Visits the fragments of [from, to) with their emphasis, clipped to the range.
void forEachEmphasis(const QTextDocument &document, int from, int to,
    const std::function<bool(int start, int end, TextEmphasis emphasis)> &visit)
{
    // Starts at the block holding from and stops at the first block that begins at or after to.
    // The start < end test skips fragments wholly outside the range.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            // A false return from the visitor ends the whole walk, not just the current block.
            if (start < end && !visit(start, end, emphasisOf(fragment.charFormat())))
                return;
        }
        // The paragraph break carries the format Qt keeps as the next block's own.
        const QTextBlock next = block.next();
        // separator is the paragraph break's position. The last block has no next block, so the
        // document's final separator is never reported.
        const int separator = block.position() + block.length() - 1;
        if (next.isValid() && separator >= from && separator < to
            && !visit(separator, separator + 1, emphasisOf(next.charFormat())))
            return;
    }
}

} // namespace

QTextCharFormat attributes(TextEmphasis emphasis)
{
    QTextCharFormat format;
    // An empty emphasis gives a format with no properties, so applying it through setCharFormat
    // returns text to the document default.
    if (emphasis.isEmpty())
        return format;
    // The raw value is stored so emphasisOf can read back every flag, including flags such as code
    // that set no font property here.
    format.setProperty(InkAttribute::emphasis, qint64(emphasis.rawValue));
    if (emphasis.contains(TextEmphasis::bold))
        format.setFontWeight(QFont::Bold);
    if (emphasis.contains(TextEmphasis::italic))
        format.setFontItalic(true);
    if (emphasis.contains(TextEmphasis::underline))
        format.setFontUnderline(true);
    if (emphasis.contains(TextEmphasis::strikethrough))
        format.setFontStrikeOut(true);
    return format;
}

TextEmphasis emphasisOf(const QTextCharFormat &format)
{
    // A format without the key holds a null variant, whose toLongLong is 0, which is the empty
    // emphasis.
    return TextEmphasis(format.property(InkAttribute::emphasis).toLongLong());
}

QList<TextFormatRun> runs(const QTextDocument &document)
{
    QList<TextFormatRun> result;
    // The range ends before the final paragraph separator, so runs cover only real text.
    forEachEmphasis(
        document, 0, document.characterCount() - 1, [&](int start, int end, TextEmphasis emphasis) {
            if (emphasis.isEmpty())
                return true;
            // Adjacent pieces with the same emphasis merge into one run; e.g. bold over 0..3 and
            // bold over 3..5 become a single run at 0 with length 5.
            if (!result.isEmpty() && result.last().emphasis == emphasis
                && result.last().location + result.last().length == start)
                result.last().length += end - start;
            else
                result.append(TextFormatRun(start, end - start, emphasis));
            return true;
        });
    return result;
}

void applyRuns(QTextDocument &document, const QList<TextFormatRun> &runs)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Clearing the whole document first leaves every character outside the runs plain.
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(QTextCharFormat());
    const QString text = document.toRawText();
    // Runs are validated against the text without the final separator.
    for (const TextFormatRun &run : Page::validated(runs, text.left(document.characterCount() - 1))) {
        cursor.setPosition(int(run.location));
        cursor.setPosition(int(run.location + run.length), QTextCursor::KeepAnchor);
        cursor.setCharFormat(attributes(run.emphasis));
    }
    cursor.endEditBlock();
}

TextEmphasis activeEmphasis(const InkTextView &view)
{
    const QTextCursor cursor = view.textCursor();
    if (!cursor.hasSelection())
        return emphasisOf(view.currentCharFormat());
    // Starts from TextEmphasis::known and intersects each piece's emphasis, stopping once nothing
    // is left; e.g. bold+italic followed by bold gives bold.
    TextEmphasis shared = TextEmphasis::known;
    forEachEmphasis(*view.document(), cursor.selectionStart(), cursor.selectionEnd(),
        [&](int, int, TextEmphasis emphasis) {
            shared &= emphasis;
            return !shared.isEmpty();
        });
    return shared;
}

TextEmphasis emphasisBeforeCaret(const InkTextView &view)
{
    const int length = view.document()->characterCount() - 1;
    if (length <= 0)
        return {};
    // Reads the character before the caret, clamped into the text, so a caret at 0 reads the first
    // character instead. An empty document has no emphasis.
    const int index = std::clamp(view.textCursor().position() - 1, 0, length - 1);
    TextEmphasis found;
    forEachEmphasis(*view.document(), index, index + 1, [&](int, int, TextEmphasis emphasis) {
        found = emphasis;
        return false;
    });
    return found;
}

void setTypingEmphasis(InkTextView &view, TextEmphasis emphasis)
{
    if (view.textCursor().hasSelection())
        return;
    view.setCurrentCharFormat(attributes(emphasis));
}

void updateEmphasis(InkTextView &view, const std::function<TextEmphasis(TextEmphasis)> &transform)
{
    // Nothing changes while an input method has marked text.
    if (view.hasMarkedText())
        return;
    // Coalescing is broken on both sides of the change, so it does not merge with the edits around
    // it.
    view.breakUndoCoalescing();
    const QTextCursor selection = view.textCursor();
    if (!selection.hasSelection()) {
        // Without a selection only the typing format changes; the document text and formats stay
        // as they are.
        setTypingEmphasis(view, transform(activeEmphasis(view)));
        if (view.onLayout)
            view.onLayout();
        return;
    }
    struct Segment {
        int start;
        int end;
        TextEmphasis emphasis;
    };
    // Every segment is collected before any format is written, so formats are not changed during
    // the walk. Each piece's own emphasis is transformed, so adding bold to a partly italic
    // selection keeps its italics.
    QList<Segment> segments;
    forEachEmphasis(*view.document(), selection.selectionStart(), selection.selectionEnd(),
        [&](int start, int end, TextEmphasis emphasis) {
            segments.append({start, end, transform(emphasis)});
            return true;
        });
    QTextCursor cursor(view.document());
    cursor.beginEditBlock();
    for (const Segment &segment : segments) {
        cursor.setPosition(segment.start);
        cursor.setPosition(segment.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(attributes(segment.emphasis));
    }
    cursor.endEditBlock();
    view.breakUndoCoalescing();
}

void toggleEmphasis(InkTextView &view, TextEmphasis emphasis)
{
    // remove is decided once for the whole selection. If every selected character already holds
    // the emphasis, it is taken off everywhere; otherwise it is added everywhere.
    const bool remove = activeEmphasis(view).contains(emphasis);
    updateEmphasis(view,
        [&](TextEmphasis current) { return remove ? current.subtracting(emphasis) : current | emphasis; });
}

void clearFormatting(InkTextView &view)
{
    updateEmphasis(view, [](TextEmphasis) { return TextEmphasis(); });
}

std::optional<ShortcutReplacement> markdownReplacement(
    const InkTextView &view, const QString &typed, int position, int replacedLength)
{
    static const QStringList delimiters {
        QStringLiteral("*"), QStringLiteral("_"), QStringLiteral("~"), QStringLiteral("`")};
    const QTextDocument &document = *view.document();
    // Only a single delimiter, typed with nothing replaced and at a position inside the text, can
    // complete a shortcut. While code emphasis is active, nothing is converted.
    if (!delimiters.contains(typed) || replacedLength != 0 || position < 0
        || position > document.characterCount() - 1)
        return std::nullopt;
    if (activeEmphasis(view).contains(TextEmphasis::code))
        return std::nullopt;

    const QTextBlock block = document.findBlock(position);
    // The paragraph is matched as it will read after the keystroke, given the position just after
    // the inserted delimiter.
    QString paragraph = block.text();
    const int offset = position - block.position();
    paragraph.insert(offset, typed);
    const std::optional<MarkdownShortcut> match = MarkdownShortcut::match(paragraph, offset + 1);
    if (!match)
        return std::nullopt;
    // start is where the construct opens, in document positions. The whole text, with paragraph
    // separators turned into newlines, is checked so a construct inside fenced code stays literal.
    const int start = block.position() + int(match->range.location);
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    if (MarkdownFence::isLiteral(text, start))
        return std::nullopt;
    TextEmphasis first;
    // The replacement is also refused when the construct's first character has code emphasis.
    forEachEmphasis(document, start, start + 1, [&](int, int, TextEmphasis emphasis) {
        first = emphasis;
        return false;
    });
    if (first.contains(TextEmphasis::code))
        return std::nullopt;

    ShortcutReplacement replacement;
    replacement.location = start;
    // The match includes the just-typed delimiter, which is not yet in the document, so the
    // replaced length is one less; e.g. "*hi" followed by a typed "*" matches 4 characters and
    // replaces 3.
    replacement.length = int(match->range.length) - 1;
    const int contentStart = block.position() + int(match->contentRange.location);
    const int contentEnd = contentStart + int(match->contentRange.length);
    // The content lies before the typed delimiter, so its paragraph positions map directly onto
    // the current document text.
    replacement.content = text.mid(contentStart, contentEnd - contentStart);
    // Each content piece keeps its own emphasis joined with the shortcut's. Run locations are
    // relative to contentStart, and adjacent runs with equal emphasis merge.
    forEachEmphasis(document, contentStart, contentEnd, [&](int from, int to, TextEmphasis emphasis) {
        const TextEmphasis joined = emphasis | match->emphasis;
        TextFormatRun *last = replacement.runs.isEmpty() ? nullptr : &replacement.runs.last();
        if (last && last->emphasis == joined && last->location + last->length == from - contentStart)
            last->length += to - from;
        else
            replacement.runs.append(TextFormatRun(from - contentStart, to - from, joined));
        return true;
    });
    return replacement;
}

void applyReplacement(InkTextView &view, const ShortcutReplacement &replacement)
{
    // The typing format is saved before the edit and restored after it, so the replacement does
    // not change what the next keystroke types with.
    const QTextCharFormat typing = view.currentCharFormat();
    view.breakUndoCoalescing();
    QTextCursor cursor(view.document());
    cursor.beginEditBlock();
    cursor.setPosition(replacement.location);
    cursor.setPosition(replacement.location + replacement.length, QTextCursor::KeepAnchor);
    // The content is inserted plain, then each run is styled at its offset from location.
    cursor.insertText(replacement.content, QTextCharFormat());
    for (const TextFormatRun &run : replacement.runs) {
        QTextCursor styled(view.document());
        styled.setPosition(replacement.location + int(run.location));
        styled.setPosition(replacement.location + int(run.location + run.length), QTextCursor::KeepAnchor);
        styled.setCharFormat(attributes(run.emphasis));
    }
    cursor.endEditBlock();
    // After insertText the cursor sits just past the new content, so the caret lands there.
    view.setTextCursor(cursor);
    view.setCurrentCharFormat(typing);
    view.breakUndoCoalescing();
}

} // namespace LetterFormatting
