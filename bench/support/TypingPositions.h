#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

/// Where the typing benchmark puts the caret for each of its positions, found in any Markdown by
/// the blocks' own text, from the middle of the document on (wrapping round to its start), so that
/// a file a writer brings is measured as the generated documents are.
class TypingPositions {
public:
    /// The positions that type letters at a place; "return", "backspace", "paste" and "caret" have
    /// places of their own.
    static QStringList all();

    /// The caret position for `position` in `document`, or -1 when the document has no such place:
    /// "end"; "middle" (a word boundary near the middle of a long plain paragraph); "heading",
    /// "list", "quote", "table" (the end of a heading, list item or quoted line, the end of the
    /// first cell of a table's body row); "after-list" (the end of the paragraph right after a
    /// list); "return" (a word boundary in a long plain paragraph); "backspace" (the start of a
    /// plain paragraph right after another, so that Backspace joins the two, or where there is
    /// none, right after a list item, which it then joins); "paste" (the start
    /// of a plain paragraph); "caret" (as "middle").
    static int find(const QTextDocument &document, const QString &position);

    /// The caret position that `at` names: a fraction of the document from 0 to 1, or the end of
    /// the first occurrence of a word; -1 when the word does not occur.
    static int marker(const QTextDocument &document, const QString &at);
};
