#pragma once

#include "MarkdownHeading.h"

#include <QList>
#include <QString>

#include <cmark-gfm.h>

/// Lists a document's headings for the outline popover, with slugs that match the anchors of the
/// rendered page so that choosing a heading can scroll the preview as well as the editor.
class MarkdownOutline {
public:
    /// The headings of `source` in document order; empty when it cannot be parsed.
    static QList<MarkdownHeading> headings(const QString &source);

    /// The text a heading shows (text and code literals, line breaks as spaces); also the base of
    /// its anchor.
    static QString plainText(cmark_node *node);
};
