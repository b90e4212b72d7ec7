#pragma once

#include "ExportError.h"
#include "ExportFormats.h"
#include "ExportRequest.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;
class WebRenderSession;

/// Exports a document as a standalone HTML page, a PDF, an RTF or an OpenDocument Text file, and
/// prints it; one shared instance serves every window. The save dialog proposes a name made from the title and opens
/// in the document's folder, or for an untitled one in the folder last exported to (printing to
/// a file proposes the same); the file is written in one step, so a failed export leaves nothing
/// behind. Rendering and converting run off the main thread, and a busy indicator appears when an
/// export takes a while, so a long document never freezes its window. Errors are shown in an
/// application-modal alert.
///
/// PDF and printing lay the page out in an offscreen `WebRenderSession`, held in
/// `activeRenderers` until its file is written or its print job ends.
class MarkdownExporter : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<ExportError> error)>;
    /// How many of the parts of a long PDF are done; a short document is one part.
    using Progress = std::function<void(int done, int total)>;
    using ErrorPresenter = std::function<void(const ExportError &error, QWidget *window)>;

    static MarkdownExporter &shared();

    /// Ask for a file with a save dialog attached to `window`, then export to it.
    void exportPDF(const ExportRequest &request, QWidget *window);
    void exportHTML(const ExportRequest &request, QWidget *window);
    void exportRTF(const ExportRequest &request, QWidget *window);
    void exportODT(const ExportRequest &request, QWidget *window);
    void exportAs(ExportFormat format, const ExportRequest &request, QWidget *window);

    /// Shows the print dialog for `window` and prints. `printInfo` carries the document's printer
    /// settings from one job to the next (the dialog edits it); without one a new printer is used.
    void printDocument(const ExportRequest &request, std::shared_ptr<QPrinter> printInfo, QWidget *window);

    /// Exports to `path` without asking; `done` runs on the main thread once the file is written
    /// or the export failed. Returns the job, which `cancel` abandons.
    QUuid exportTo(ExportFormat format, const ExportRequest &request, const QString &path, Completion done,
        Progress progress = {});
    /// Prints to `printer` without asking, as `printDocument` does once its dialog is accepted.
    QUuid printTo(const ExportRequest &request, std::shared_ptr<QPrinter> printer, Completion done);
    /// Abandons a running export: nothing is written and its completion never runs.
    void cancel(const QUuid &job);
    /// Abandons every job, as the application quits; a print job whose pages are being painted
    /// is waited for, since the engine paints them on the printer from a thread of its own.
    void shutDown();

    /// A printer for a document's print jobs: the locale's paper with the page's margins, at a
    /// resolution that prints type sharply. Keep it with the document so that the choices made in
    /// the print dialog stay for its next job.
    static std::shared_ptr<QPrinter> newPrinter();
    /// Brings a printer's resolution into the range the engine prints well at.
    static void preparePrinter(QPrinter &printer);

    /// The complete page of `request`, as written by HTML export.
    static QByteArray htmlData(const ExportRequest &request);
    /// The page of `request` as RTF, as written by RTF export.
    static QByteArray rtfData(const ExportRequest &request);
    /// The page of `request` as OpenDocument Text, as written by ODT export.
    static QByteArray odtData(const ExportRequest &request);

    /// Offscreen sessions that are still rendering, writing or printing.
    int activeRendererCount() const { return int(m_activeRenderers.size() + m_draining.size()); }

    /// Pages longer than this are laid out for PDF in parts of about this size (in bytes of HTML),
    /// each starting on a new sheet, and joined.
    static constexpr qsizetype defaultPdfPartBytes = 1536 * 1024;
    /// Pages longer than this are converted to rich text in parts of about this size.
    static constexpr qsizetype rtfPartBytes = 512 * 1024;
    void setPdfPartBytes(qsizetype bytes) { m_pdfPartBytes = bytes; }

    /// Replaces the alert, for tests and for callers that show errors their own way.
    void setErrorPresenter(ErrorPresenter presenter);
    void presentError(const ExportError &error, QWidget *window);

private:
    explicit MarkdownExporter(QObject *parent = nullptr);

    QString proposedFolder(const QUrl &documentUrl) const;
    void askForPath(ExportFormat format, const ExportRequest &request, QWidget *window);
    void runWithProgress(
        const QString &label, QWidget *window, const std::function<QUuid(Completion, Progress)> &start);
    /// Lays `html` out offscreen and calls `whenReady`; a failure in the later `stage` ends the job.
    void render(const QUuid &job, const QByteArray &html, ExportError::Kind stage,
        std::function<void(WebRenderSession &session)> whenReady);
    void printPart(
        const QUuid &job, const QList<QByteArray> &parts, const QList<QByteArray> &pdfs, const QString &path);
    void partPrinted(
        const QUuid &job, const QList<QByteArray> &parts, const QList<QByteArray> &pdfs, const QString &path);
    /// Readies a loaded page for paper (see PreviewScripts::paperLinks), then calls `then`.
    void whenOnPaper(WebRenderSession &session, std::function<void(WebRenderSession &session)> then);
    void writeFile(const QUuid &job, const QString &path, const QByteArray &bytes);
    void finishJob(const QUuid &job, std::optional<ExportError> error);
    void endSession(const QUuid &job);

    struct Job {
        Completion done;
        Progress progress;
    };

    QHash<QUuid, WebRenderSession *> m_activeRenderers;
    /// Sessions of cancelled print jobs whose pages are still being painted.
    QSet<WebRenderSession *> m_draining;
    QHash<QUuid, Job> m_jobs;
    ErrorPresenter m_presentError;
    qsizetype m_pdfPartBytes = defaultPdfPartBytes;
    QString m_lastExportFolder;
};
