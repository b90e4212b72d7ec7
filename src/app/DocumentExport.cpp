/*
 * Carries out a document window's export and print commands. performCommand gathers the page text,
 * file location, picture grant, header name and night mode into an ExportRequest and hands it to
 * the shared MarkdownExporter, choosing PDF, HTML, RTF or printing by command name.
 * respondsToCommand accepts exactly those four commands.
 */
#include "DocumentExport.h"

#include "Command.h"
#include "MarkdownDocument.h"
#include "MarkdownExporter.h"
#include "WendlePreferences.h"

#include <QPrinter>
#include <QUrl>

DocumentExport::DocumentExport(MarkdownDocument *document, WendlePreferences *preferences, QWidget *window)
    : m_document(document)
    , m_preferences(preferences)
    , m_window(window)
{
}

bool DocumentExport::respondsToCommand(const QString &command) const
{
    return command == Command::exportPDF || command == Command::exportHTML || command == Command::exportRTF
        || command == Command::printDocument;
}

void DocumentExport::performCommand(const QString &command, const QVariant &)
{
    ExportRequest request;
    request.source = m_document->page().text();
    // An untitled document leaves documentUrl empty.
    if (!m_document->filePath().isEmpty())
        request.documentUrl = QUrl::fromLocalFile(m_document->filePath());
    if (const auto &grant = m_document->imageAccess())
        request.imageAccess = *grant;
    request.title = m_document->headerName();
    // Without preferences night mode is off.
    request.nightMode = m_preferences && m_preferences->writing().nightMode;

    MarkdownExporter &exporter = MarkdownExporter::shared();
    if (command == Command::exportPDF)
        exporter.exportPDF(request, m_window);
    else if (command == Command::exportHTML)
        exporter.exportHTML(request, m_window);
    else if (command == Command::exportRTF)
        exporter.exportRTF(request, m_window);
    else if (command == Command::printDocument)
        exporter.printDocument(request, std::make_shared<QPrinter>(), m_window);
}
