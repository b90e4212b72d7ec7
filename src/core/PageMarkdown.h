// Conversion between a page's emphasis runs and Markdown text.
#pragma once

#include "Page.h"

#include <QString>

/// Writes a page's runs as Markdown markers (or inline HTML tags where Markdown cannot say it)
/// and reads them back. Both directions work line by line and leave block structure alone:
/// block prefixes, fenced code and indented code pass through unchanged and never carry runs.
/// Exporting a page and importing the result gives back the same text and runs for ordinary
/// emphasis; Markdown the export would never write is read as well as the rules allow.
class PageMarkdown {
public:
    /// The page as Markdown; a page without runs gives its text unchanged.
    static QString markdownText(const Page &page);

    /// A new page (fresh identity, created and modified now) whose text is `markdown` with its
    /// emphasis markers removed and whose runs are the emphasis they stood for.
    static Page page(const QString &markdown);

    /// The Markdown for one run: markers or tags around the non-blank core, the core escaped
    /// (or fenced in backticks for code). `range` is in UTF-16 code units of `text`.
    static QString span(const QString &text, qsizetype location, qsizetype length, TextEmphasis emphasis);

    /// Undoes the escaping of `span`: a backslash before punctuation or a symbol and the
    /// entities for less-than, greater-than and ampersand.
    static QString unescape(const QString &text);
};
