/*
 * Collects the document's text, file URL, image grant, header title and the paper's night mode
 * into an ExportRequest, then passes it to the shared MarkdownExporter with the window as parent.
 * Every command is disabled while a sheet is open. performCommand refuses in that case too, and
 * also when the pending edit will not commit. Printing reuses one printer, created lazily and kept
 * for as long as this object lives.
 */
#include "window/DocumentExport.h"

#include "MarkdownExporter.h"
#include "commands/Command.h"
#include "commands/CommandState.h"
#include "document/DocumentHost.h"
#include "document/MarkdownDocument.h"
#include "settings/WendlePreferences.h"

#include <QPrinter>
#include <QUrl>

DocumentExport::DocumentExport(MarkdownDocument *document, WendlePreferences *preferences, QWidget *window)
    : m_document(document)
    , m_preferences(preferences)
    , m_window(window)
{
}

DocumentExport::~DocumentExport() = default;

bool DocumentExport::respondsToCommand(const QString &command) const
{
    return command == Command::exportPDF || command == Command::exportHTML || command == Command::exportRTF
        || command == Command::exportODT
        || command == Command::printDocument;
}

// All five commands share one rule, so the command and argument are ignored.
void DocumentExport::validateCommand(const QString &, const QVariant &, CommandState &state) const
{
    state.enabled = !hasSheet();
}

void DocumentExport::performCommand(const QString &command, const QVariant &)
{
    if (hasSheet() || !m_document->finishEditing())
        return;
    ExportRequest request;
    request.source = m_document->page().text();
    // An untitled document has an empty path, so documentUrl is left unset.
    if (!m_document->filePath().isEmpty())
        request.documentUrl = QUrl::fromLocalFile(m_document->filePath());
    // A grant is copied into the request only when the document holds one.
    if (const auto &grant = m_document->imageAccess())
        request.imageAccess = *grant;
    request.title = m_document->headerName();
    // Missing preferences mean the export is not in night mode.
    request.nightMode = m_preferences && m_preferences->writing().nightMode;

    MarkdownExporter &exporter = MarkdownExporter::shared();
    if (command == Command::exportPDF)
        exporter.exportPDF(request, m_window);
    else if (command == Command::exportHTML)
        exporter.exportHTML(request, m_window);
    else if (command == Command::exportRTF)
        exporter.exportRTF(request, m_window);
    else if (command == Command::exportODT)
        exporter.exportODT(request, m_window);
    else if (command == Command::printDocument) {
        // The first print creates the printer. Later jobs get the same shared printer, so its
        // settings carry over.
        if (!m_printer)
            m_printer = MarkdownExporter::newPrinter();
        exporter.printDocument(request, m_printer, m_window);
    }
}

bool DocumentExport::hasSheet() const
{
    return m_document->host() && m_document->host()->hasSheet();
}
