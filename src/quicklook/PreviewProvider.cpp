/*
 * Reads one file, decodes it as Markdown text and renders the preview page. Any failure along the
 * way is thrown as a PreviewError of the read or decode kind.
 */
#include "PreviewProvider.h"

#include "MarkdownFile.h"
#include "MarkdownHTML.h"
#include "PreviewError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

QByteArray PreviewProvider::providePreview(const QString &path)
{
    const QFileInfo info(path);
    // Opening a folder succeeds on Linux; reading it does not say why.
    if (info.isDir())
        throw PreviewError(PreviewError::Kind::read, QStringLiteral("Is a folder, not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PreviewError(PreviewError::Kind::read, file.errorString());
    const QByteArray data = file.readAll();
    // readAll alone cannot tell a failed read from a short file, so the device's error is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw PreviewError(PreviewError::Kind::read, file.errorString());

    MarkdownFile markdown;
    try {
        markdown = MarkdownFile::decode(data);
    } catch (const MarkdownFileError &error) {
        // Decoding errors are rethrown with the same message under the decode kind, so callers
        // catch only one type.
        throw PreviewError(PreviewError::Kind::decode, error.message());
    }
    return MarkdownHTML::renderUtf8(
        markdown.source, QUrl::fromLocalFile(info.absoluteFilePath()), MarkdownHTML::ColorTheme::automatic);
}
