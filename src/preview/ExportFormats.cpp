/*
 * Maps each export format to its extension, save-dialog filter and media type, and maps a name
 * back to a format. fromName and proposedName both go through extension(), so the extensions are
 * the only names accepted.
 */
#include "ExportFormats.h"

QString ExportFormats::extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::html:
        return QStringLiteral("html");
    case ExportFormat::rtf:
        return QStringLiteral("rtf");
    case ExportFormat::odt:
        return QStringLiteral("odt");
    }
    // Reached only for a value outside the enum, which gives an empty string, as in nameFilter and
    // mimeType.
    return {};
}

std::optional<ExportFormat> ExportFormats::fromName(const QString &name)
{
    // Case is ignored, so "PDF" gives pdf, while "htm" gives none.
    for (ExportFormat format : {ExportFormat::pdf, ExportFormat::html, ExportFormat::rtf, ExportFormat::odt}) {
        if (name.compare(extension(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString ExportFormats::nameFilter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF Document (*.pdf)");
    case ExportFormat::html:
        return QStringLiteral("HTML Page (*.html *.htm)");
    case ExportFormat::rtf:
        return QStringLiteral("Rich Text Document (*.rtf)");
    case ExportFormat::odt:
        return QStringLiteral("OpenDocument Text (*.odt)");
    }
    return {};
}

QString ExportFormats::mimeType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    case ExportFormat::html:
        return QStringLiteral("text/html");
    case ExportFormat::rtf:
        return QStringLiteral("application/rtf");
    case ExportFormat::odt:
        return QStringLiteral("application/vnd.oasis.opendocument.text");
    }
    return {};
}

QString ExportFormats::proposedName(const QString &title, ExportFormat format)
{
    // For pdf, "  Notes: 3/4 " becomes "Notes- 3-4.pdf"; only slash and colon are replaced.
    QString name = title.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name + QLatin1Char('.') + extension(format);
}
