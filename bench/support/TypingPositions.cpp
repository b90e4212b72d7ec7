/*
 * Finds caret places in any Markdown by testing each block's text with small predicates. Every
 * search goes through `findBlock`, which scans from the block holding the middle character to the
 * end, then from the start up to that block, and returns the first match or an invalid block. The
 * helpers turn a found block into a position (its text end, a word boundary near its middle, or
 * its start), and an invalid block becomes -1.
 */
#include "TypingPositions.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace {

bool isPlainParagraph(const QTextBlock &block, int minimum = 40)
{
    const QString text = block.text();
    // Requiring a leading letter excludes headings, bullets, numbered items, quotes, table rows,
    // fences, definitions and dialogue that opens with a quote mark; a minimum above 0 also
    // guarantees that text[0] exists.
    return text.size() >= minimum && text[0].isLetter();
}

bool isListItem(const QString &text)
{
    // Matches -, * or + bullets, or numbers of up to nine digits followed by . or ), then
    // whitespace; leading whitespace admits nested items.
    static const QRegularExpression item(QStringLiteral("^\\s*([-*+]|\\d{1,9}[.)])\\s"));
    return item.match(text).hasMatch();
}

bool isTableRow(const QString &text)
{
    return text.startsWith(u'|') && text.count(u'|') >= 2;
}

bool isTableDelimiter(const QString &text)
{
    // Only spaces, colons, pipes and hyphens, as in |---|---|:-:|, so any row with cell text
    // fails.
    static const QRegularExpression delimiter(QStringLiteral("^\\|?[\\s:|-]+$"));
    return delimiter.match(text).hasMatch();
}

bool emptyBefore(const QTextBlock &block)
{
    // The document's first block counts as having an empty line above it.
    return !block.previous().isValid() || block.previous().text().trimmed().isEmpty();
}

// The first block from the middle of the document on (then from its start) that `wanted` accepts.
QTextBlock findBlock(const QTextDocument &document, const std::function<bool(const QTextBlock &)> &wanted)
{
    const QTextBlock middle = document.findBlock(document.characterCount() / 2);
    for (QTextBlock block = middle; block.isValid(); block = block.next()) {
        if (wanted(block))
            return block;
    }
    // Stopping at the middle block means each block is tested once.
    for (QTextBlock block = document.begin(); block.isValid() && block != middle; block = block.next()) {
        if (wanted(block))
            return block;
    }
    return {};
}

int blockEnd(const QTextBlock &block)
{
    // A block's length counts its separator, so this is the position right after its last
    // character.
    return block.isValid() ? block.position() + block.length() - 1 : -1;
}

// The space nearest the middle of the block, the caret after it.
int wordBoundaryNearMiddle(const QTextBlock &block)
{
    if (!block.isValid())
        return -1;
    const QString text = block.text();
    // For example, with "ab cd ef" the middle is 4 and the space is at 5, so the caret goes to
    // offset 6, before "ef". With no space after the middle, the last one before it is used; with
    // no space at all, the middle itself.
    const int middle = int(text.size()) / 2;
    qsizetype space = text.indexOf(u' ', middle);
    if (space < 0)
        space = text.lastIndexOf(u' ', middle);
    return block.position() + int(space < 0 ? middle : space + 1);
}

} // namespace

QStringList TypingPositions::all()
{
    return {QStringLiteral("end"), QStringLiteral("middle"), QStringLiteral("heading"),
        QStringLiteral("list"), QStringLiteral("quote"), QStringLiteral("after-list"),
        QStringLiteral("table")};
}

int TypingPositions::find(const QTextDocument &document, const QString &position)
{
    // characterCount includes the final paragraph separator, so minus one is the end of the text.
    if (position == QStringLiteral("end"))
        return document.characterCount() - 1;
    if (position == QStringLiteral("middle") || position == QStringLiteral("caret")
        || position == QStringLiteral("return")) {
        return wordBoundaryNearMiddle(findBlock(document,
            [](const QTextBlock &block) { return isPlainParagraph(block, 120) && emptyBefore(block); }));
    }
    if (position == QStringLiteral("heading")) {
        // One to six hashes, a space and a non-space character.
        static const QRegularExpression heading(QStringLiteral("^#{1,6} \\S"));
        return blockEnd(findBlock(
            document, [](const QTextBlock &block) { return heading.match(block.text()).hasMatch(); }));
    }
    if (position == QStringLiteral("list"))
        return blockEnd(
            findBlock(document, [](const QTextBlock &block) { return isListItem(block.text()); }));
    if (position == QStringLiteral("quote")) {
        return blockEnd(findBlock(
            document, [](const QTextBlock &block) { return block.text().startsWith(QStringLiteral("> ")); }));
    }
    if (position == QStringLiteral("after-list")) {
        return blockEnd(findBlock(document, [](const QTextBlock &block) {
            const QTextBlock blank = block.previous();
            return isPlainParagraph(block) && blank.isValid() && blank.text().isEmpty()
                && blank.previous().isValid() && isListItem(blank.previous().text());
        }));
    }
    if (position == QStringLiteral("table")) {
        const QTextBlock row = findBlock(document, [](const QTextBlock &block) {
            const QTextBlock previous = block.previous();
            // The header row fails because the line above it is blank. The delimiter fails its own
            // test but still counts as the previous row, so the first body row is found.
            return isTableRow(block.text()) && !isTableDelimiter(block.text()) && previous.isValid()
                && isTableRow(previous.text());
        });
        if (!row.isValid())
            return -1;
        // The end of the first cell's text, before the space that pads it.
        const QString text = row.text();
        // For example, in "| a | down |" the second pipe is at 4; one padding space is stepped
        // over, giving 3, right after "a". The loop never goes below offset 1.
        qsizetype end = text.indexOf(u'|', 1);
        while (end > 1 && text[end - 1] == u' ')
            --end;
        return row.position() + int(end);
    }
    if (position == QStringLiteral("backspace")) {
        // Notes never hold two plain paragraphs in a row: there Backspace joins a paragraph to the
        // list item above it.
        for (const auto &above :
            {std::function<bool(const QTextBlock &)>([](const QTextBlock &b) { return isPlainParagraph(b); }),
                std::function<bool(const QTextBlock &)>(
                    [](const QTextBlock &b) { return isListItem(b.text()); })}) {
            // A plain paragraph above is tried first, then a list item; the result is the start of
            // the first paragraph found.
            const QTextBlock block = findBlock(document, [&](const QTextBlock &block) {
                const QTextBlock blank = block.previous();
                return isPlainParagraph(block) && blank.isValid() && blank.text().isEmpty()
                    && blank.previous().isValid() && above(blank.previous());
            });
            if (block.isValid())
                return block.position();
        }
        return -1;
    }
    if (position == QStringLiteral("paste")) {
        const QTextBlock block = findBlock(
            document, [](const QTextBlock &block) { return isPlainParagraph(block) && emptyBefore(block); });
        return block.isValid() ? block.position() : -1;
    }
    // Any other name has no place.
    return -1;
}

int TypingPositions::marker(const QTextDocument &document, const QString &at)
{
    bool number = false;
    const double fraction = at.toDouble(&number);
    // For example, "0.5" in a document of 1001 characters gives 500; a number outside 0 to 1 is
    // searched for as text instead.
    if (number && fraction >= 0 && fraction <= 1)
        return std::clamp(int(fraction * (document.characterCount() - 1)), 0, document.characterCount() - 1);
    // Given no flags, QTextDocument::find ignores case; the end of the found selection is the
    // caret place.
    const QTextCursor found = document.find(at);
    return found.isNull() ? -1 : found.selectionEnd();
}
