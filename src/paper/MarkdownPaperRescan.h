#pragma once

#include "MarkdownPaperMarkup.h"

#include <QString>

#include <optional>

/// Brings a document's paper markup up to date after an edit by scanning only the lines the edit
/// touched, when nothing around them can reach into them or be reached by them: plain paragraphs
/// and top-level bullet items between blank lines, in a document without link reference or
/// footnote definitions and without HTML blocks. Anything else asks for a full scan (the
/// incremental markup is exactly what a full scan would give, or nothing).
class MarkdownPaperRescan {
public:
    struct Result {
        MarkdownPaperMarkup markup;
        /// The lines scanned again, in the new text: whole lines, from a line's start to the end
        /// of a line (its line feed excluded). Nothing outside changed but its position.
        TextRange region;
    };

    /// `previous` is the markup of `before` (taken, to be brought up to date in place); `after` is the text
    /// now. All edits since lie in
    /// [`editStart`, `editEnd`) of `after`; the text outside is the same in both. None when only a
    /// full scan can tell.
    static std::optional<Result> after(MarkdownPaperMarkup previous, const QString &before,
        const QString &after, qsizetype editStart, qsizetype editEnd);
};
