#pragma once

#include "ScopedImageAccess.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cmark-gfm.h>

/// Renders Markdown into one complete, self-contained HTML page: a fixed head with a strict
/// content-security policy (no scripts, no external resources, images only as data URLs), one of
/// three colour themes, a fixed style sheet, and the cmark-gfm body with heading anchors,
/// scrollable tables, a few permitted inline tags and local pictures embedded. The preview, the
/// exports, printing and the file-preview tool all show this page, so a file looks the same
/// everywhere.
///
/// Rendering is reentrant: each call has its own parser and picture budget.
class MarkdownHTML {
public:
    enum class ColorTheme { automatic = 0, light = 1, dark = 2 };

    /// The page for `markdown`. `documentUrl` (a local file URL, or empty) locates pictures;
    /// `grants` are folders outside the document's folder from which pictures may be embedded.
    static QString render(const QString &markdown, const QUrl &documentUrl, ColorTheme theme,
        const QList<ScopedImageAccess> &grants = {});
    /// The same page as UTF-8, without the round trip through UTF-16.
    static QByteArray renderUtf8(const QString &markdown, const QUrl &documentUrl, ColorTheme theme,
        const QList<ScopedImageAccess> &grants = {});

    /// The base anchor name of a heading node, before it is made unique.
    static QString headingSlug(cmark_node *heading);

    /// Inline tags written through although raw HTML is otherwise omitted; matched against the
    /// lower-cased literal as a whole, so a tag with attributes is not let through.
    static const QSet<QByteArray> &inlineHTML();

    /// Makes base slugs unique across one document, the same way for the page's anchors and the
    /// outline: a repeated base gets "-1", "-2", … and a taken candidate moves on to the next.
    class UniqueSlugs {
    public:
        QString claim(const QString &base);

    private:
        QSet<QString> m_used;
        QHash<QString, int> m_counts;
    };
};
