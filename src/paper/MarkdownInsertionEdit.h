#pragma once

#include "TextRange.h"

#include <QString>

#include <optional>

class InkTextView;
class QTextDocument;

/// A text edit that inserts ready-made Markdown: the range it replaces (empty for an insertion),
/// the replacement, and the range to select afterwards in the edited text. All ranges are UTF-16
/// offsets.
///
/// Blocks are placed at a block boundary near the caret, never inside a paragraph or a code block,
/// with exactly one blank line between them and their neighbours, and with the text's own line
/// break.
class MarkdownInsertionEdit {
public:
    TextRange range;
    QString replacement;
    TextRange selection;

    /// `block` (lines joined by "\n") placed near `offset` of `text`; `select` names the part of the
    /// block to select, otherwise the caret goes after the inserted text.
    static MarkdownInsertionEdit block(const QString &block, const QString &text, qsizetype offset,
        const std::optional<QString> &select = std::nullopt);
    /// A pipe table with a header row of "Column 1" … and `rows` empty body rows, placed as a block
    /// near `offset` with "Column 1" selected. At least one column and one row.
    static MarkdownInsertionEdit table(int rows, int columns, const QString &text, qsizetype offset);

    /// The editor's text as edits are computed from: paragraph breaks as "\n", without the
    /// document's closing paragraph separator.
    static QString editorText(const QTextDocument &document);

    /// The text `text` becomes with this edit.
    QString applied(const QString &text) const;

    /// Applies the edit to the editor as one undo step of its own and selects the selection;
    /// answers whether it applied (the range must lie inside the text and no input method may be
    /// composing). The caller names the step.
    bool apply(InkTextView &view) const;

    friend bool operator==(const MarkdownInsertionEdit &, const MarkdownInsertionEdit &) = default;
};
