/*
 * Puts the optional image grant into a list, which is empty without one, and renders the Markdown
 * to UTF-8 HTML with the dark theme in night mode and the light theme otherwise.
 */
#include "PageRenderer.h"

#include "MarkdownHTML.h"

QByteArray PageRenderer::page(const QString &source, const QUrl &documentUrl,
    const std::optional<ScopedImageAccess> &imageAccess, bool nightMode)
{
    QList<ScopedImageAccess> grants;
    if (imageAccess)
        grants.append(*imageAccess);
    return MarkdownHTML::renderUtf8(source, documentUrl,
        nightMode ? MarkdownHTML::ColorTheme::dark : MarkdownHTML::ColorTheme::light, grants);
}
