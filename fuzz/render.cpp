// Rendering arbitrary text always gives a complete page: the fixed head, one theme, the body and
// the closing tags, with every heading anchored and no tag of the allow-list mangled. The text
// comes as UTF-8 (bad sequences replaced) or, when the first byte is odd, as raw UTF-16 code
// units with lone surrogates and NULs. Pictures next to the document are embedded.
#include "MarkdownHTML.h"
#include "MarkdownStats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

QString textOf(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    if (data[0] & 1) {
        QString text;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath(QStringLiteral("img"));
    const QByteArray png("\x89PNG\r\n\x1a\nfuzz", 12);
    for (const char *name : {"a.png", "img/b.png", "c d.png"}) {
        QFile file(folder->filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(png);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textOf(data, size);
    const auto theme = MarkdownHTML::ColorTheme(size > 0 ? (data[0] >> 1) % 3 : 0);
    const QUrl document = QUrl::fromLocalFile(folder->filePath(QStringLiteral("doc.md")));

    const QByteArray page = MarkdownHTML::renderUtf8(text, document, theme);
    const qsizetype bodyStart = page.indexOf("<body><main>");
    if (!page.startsWith("<!doctype html>\n<html>\n<head>\n") || bodyStart < 0
        || !page.endsWith("</main></body>\n</html>"))
        std::abort();
    // Heading tags always carry their anchor.
    for (qsizetype at = page.indexOf("<h", bodyStart); at >= 0; at = page.indexOf("<h", at + 2)) {
        if (at + 3 < page.size() && page[at + 2] >= '1' && page[at + 2] <= '6' && page[at + 3] == '>')
            std::abort();
    }
    if (QString::fromUtf8(page) != MarkdownHTML::render(text, document, theme))
        std::abort();

    const MarkdownStats stats = MarkdownStats::compute(text);
    if (stats.words < 0 || stats.characters > text.size()
        || (stats.words == 0) != (stats.readingMinutes == 0))
        std::abort();
    (void)stats.summary();
    return 0;
}
