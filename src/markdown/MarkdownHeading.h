#pragma once

#include "SourceRange.h"

#include <QString>

/// One entry of a document's outline: a heading with its level, plain-text title, the range of
/// its first line in the source and the anchor that the same heading carries in the HTML page.
struct MarkdownHeading {
    QString id; ///< slug + "-" + the start of the heading's line; unique within a document
    int level = 1; ///< 1 to 6
    QString title; ///< plain text, or "Untitled Heading"
    SourceRange range; ///< the heading's first line without its terminator; (0, 0) when not found
    QString slug; ///< the anchor name in the rendered page

    friend bool operator==(const MarkdownHeading &, const MarkdownHeading &) = default;
};
