#pragma once

#include <QString>

#include <optional>

/// The file formats a document exports to.
enum class ExportFormat { pdf, html, rtf, odt };

/// File names and types of an export: the name proposed in the save dialog and the filter it
/// offers.
class ExportFormats {
public:
    /// "pdf", "html", "rtf" or "odt".
    static QString extension(ExportFormat format);
    /// The format named by `name` ("html", "pdf", "rtf", "odt", any case), if it names one.
    static std::optional<ExportFormat> fromName(const QString &name);
    /// The save dialog's only filter, such as "PDF Document (*.pdf)".
    static QString nameFilter(ExportFormat format);
    /// The media type of the written file.
    static QString mimeType(ExportFormat format);

    /// The file name proposed for a document titled `title`: trimmed, with "/" and ":" replaced by
    /// "-", "Untitled" when nothing is left, and the format's extension appended.
    static QString proposedName(const QString &title, ExportFormat format);
};
