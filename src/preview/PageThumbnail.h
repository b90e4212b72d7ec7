#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/// A picture of the top of a document's page, as file managers show for a Markdown file: the
/// page laid out offscreen on a sheet of 600 × 800 pixels and scaled so that its longer side has
/// the size asked for. Only the beginning of a long document is rendered, so a thumbnail costs
/// the same for every file.
class PageThumbnail {
public:
    static constexpr QSize sheet {600, 800};
    /// About this much of the Markdown is rendered, ending at a paragraph break.
    static constexpr qsizetype sourceLimit = 32 * 1024;

    /// The beginning of `source` that fills the top of the page: all of it when short, else whole
    /// paragraphs up to about `sourceLimit` characters.
    static QString leadingPart(const QString &source);

    /// The picture of `html` whose longer side is `size` pixels; a null image when the page did
    /// not load within `timeoutMs`. Needs a QApplication; runs an event loop while it waits.
    static QImage render(const QByteArray &html, int size, int timeoutMs = 20000);
};
