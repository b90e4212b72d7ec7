#pragma once

#include <QString>
#include <QtGlobal>

/// Words, characters and reading time of a text, for the desk's word-count pill. Characters are
/// what a reader sees as one (grapheme clusters), Markdown syntax included; a word is a run of
/// letters and digits that an apostrophe or a hyphen does not break.
struct MarkdownStats {
    qint64 words = 0;
    qint64 characters = 0;
    qint64 readingMinutes = 0; ///< 0 for no words, else at least 1 at 225 words a minute

    static MarkdownStats compute(const QString &text);
    /// "1,234 words · 5,678 chars · 6 min read", numbers grouped by the current locale.
    QString summary() const;

    friend bool operator==(const MarkdownStats &, const MarkdownStats &) = default;
};
