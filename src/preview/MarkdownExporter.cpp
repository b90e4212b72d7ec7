/*
 * Turns an ExportRequest into an HTML, RTF, ODT or PDF file, or a print job, without blocking the
 * main thread. Each job gets a QUuid key in m_jobs that holds its completion and progress
 * callbacks; finishJob erases the key and runs the completion once, and the later steps check the
 * key first, so cancel only has to remove it. The bytes are built in BackgroundTask; PDF and
 * printing then lay the HTML out in a WebRenderSession kept in m_activeRenderers. endSession
 * deletes a session later, or moves it to m_draining while it still prints, and shutDown waits for
 * those at quit.
 */
#include "MarkdownExporter.h"

#include "BackgroundTask.h"
#include "ExportFile.h"
#include "PageChunks.h"
#include "PageDocument.h"
#include "PageRenderer.h"
#include "OdtWriter.h"
#include "PdfMerger.h"
#include "PreviewPage.h"
#include "PreviewScripts.h"
#include "RtfWriter.h"
#include "WebRenderSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <utility>

namespace {

// Title of the save dialog; the trailing empty string only covers a value outside the enumeration.
QString dialogTitle(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("Export as PDF");
    case ExportFormat::html:
        return QStringLiteral("Export as HTML");
    case ExportFormat::rtf:
        return QStringLiteral("Export as RTF");
    case ExportFormat::odt:
        return QStringLiteral("Export as OpenDocument Text");
    }
    return {};
}

// Letter where the locale measures in inches the American way, A4 everywhere else, with the
// page's 14 mm margins: the engine ignores the page's own margin rule when it lays out for paper.
QPageLayout paperLayout()
{
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(14, 14, 14, 14), QPageLayout::Millimeter);
}

// The engine paints every sheet as a picture at the printer's resolution: below 300 dpi type
// looks ragged, above 600 a sheet's picture takes hundreds of megabytes for no visible gain.
constexpr int lowestPrintResolution = 300;
constexpr int highestPrintResolution = 600;

// How long quitting waits for the pages of a print job to be painted.
constexpr int printDrainMilliseconds = 60000;

} // namespace

MarkdownExporter::MarkdownExporter(QObject *parent)
    : QObject(parent)
{
    // Offscreen pages must go before the engine's profile, which the application also owns.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &MarkdownExporter::shutDown);
}

void MarkdownExporter::shutDown()
{
    // Clearing m_jobs first means no abandoned job's completion runs, and any callback still
    // queued finds its key gone and returns.
    m_jobs.clear();
    // std::exchange empties the map before the loop, so nothing is left in it while sessions are
    // deleted; idle ones go at once rather than through deleteLater.
    for (WebRenderSession *session : std::exchange(m_activeRenderers, {})) {
        if (session->isPrinting())
            m_draining.insert(session);
        else
            delete session;
    }
    // The engine's print thread paints on the printer the session holds; wait for it.
    QElapsedTimer waited;
    waited.start();
    const auto printing = [this] {
        return std::any_of(m_draining.cbegin(), m_draining.cend(),
            [](const WebRenderSession *session) { return session->isPrinting(); });
    };
    // Lets events run in slices of up to 50 ms, so the engine's print results can arrive, until no
    // draining session prints or 60 seconds have passed.
    while (printing() && waited.elapsed() < printDrainMilliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A print that never ends keeps its session, and so its printer, for the rest of the process.
    for (WebRenderSession *session : std::exchange(m_draining, {})) {
        if (!session->isPrinting())
            delete session;
    }
}

std::shared_ptr<QPrinter> MarkdownExporter::newPrinter()
{
    // Shared ownership lets the print job's lambdas keep the printer alive after the dialog and
    // the caller have let go of it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(paperLayout());
    preparePrinter(*printer);
    return printer;
}

void MarkdownExporter::preparePrinter(QPrinter &printer)
{
    // Keeps the resolution within 300 to 600 dpi: 1200 becomes 600, 72 becomes 300, 450 stays.
    printer.setResolution(std::clamp(printer.resolution(), lowestPrintResolution, highestPrintResolution));
}

MarkdownExporter &MarkdownExporter::shared()
{
    // QPointer turns null if the instance is destroyed with the application object, so a later
    // call builds a new one instead of returning a dangling reference.
    static QPointer<MarkdownExporter> instance;
    if (!instance)
        instance = new MarkdownExporter(QCoreApplication::instance());
    return *instance;
}

void MarkdownExporter::exportPDF(const ExportRequest &request, QWidget *window)
{
    exportAs(ExportFormat::pdf, request, window);
}

void MarkdownExporter::exportHTML(const ExportRequest &request, QWidget *window)
{
    exportAs(ExportFormat::html, request, window);
}

void MarkdownExporter::exportRTF(const ExportRequest &request, QWidget *window)
{
    exportAs(ExportFormat::rtf, request, window);
}

void MarkdownExporter::exportODT(const ExportRequest &request, QWidget *window)
{
    exportAs(ExportFormat::odt, request, window);
}

// The dialog opens without blocking and deletes itself on close; the export starts only from
// fileSelected, so a cancelled dialog does nothing.
void MarkdownExporter::exportAs(ExportFormat format, const ExportRequest &request, QWidget *window)
{
    const QString name = ExportFormats::proposedName(request.title, format);
    auto *dialog = new QFileDialog(window, dialogTitle(format));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing to be window-modal to, so the dialog blocks the whole
    // application instead.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(ExportFormats::nameFilter(format));
    dialog->setDefaultSuffix(ExportFormats::extension(format));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    dialog->setDirectory(proposedFolder(request.documentUrl));
    dialog->selectFile(name);
    // owner turns null if the window closes while the dialog is up; progress and errors then
    // appear without a parent.
    QPointer<QWidget> owner(window);
    connect(dialog, &QFileDialog::fileSelected, this, [this, format, request, owner](const QString &path) {
        // Remembered for documents without a local file, which proposedFolder then sends here.
        m_lastExportFolder = QFileInfo(path).absolutePath();
        runWithProgress(QStringLiteral("Exporting “%1”…").arg(QFileInfo(path).fileName()), owner,
            [this, format, request, path](Completion done, Progress progress) {
                return exportTo(format, request, path, done, progress);
            });
    });
    dialog->open();
}

void MarkdownExporter::printDocument(
    const ExportRequest &request, std::shared_ptr<QPrinter> printInfo, QWidget *window)
{
    // A caller's printer keeps the choices from earlier print dialogs; without one a fresh printer
    // with the locale's paper is used.
    std::shared_ptr<QPrinter> printer = printInfo ? printInfo : newPrinter();
    const QString title = request.title.trimmed();
    // A title of only spaces counts as empty and the job is named Untitled.
    printer->setDocName(title.isEmpty() ? QStringLiteral("Untitled") : title);
    auto *dialog = new QPrintDialog(printer.get(), window);
    // Printing to a file proposes the folder an export would; a file chosen before stays.
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    // The line edit is found by object name among the dialog's own widgets; if there is none, no
    // file is proposed.
    if (fileName && printer->outputFileName().isEmpty())
        fileName->setText(QDir(proposedFolder(request.documentUrl))
                              .filePath(ExportFormats::proposedName(request.title, ExportFormat::pdf)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<QWidget> owner(window);
    // Capturing the shared printer keeps it alive after the dialog, which deletes itself on close.
    connect(dialog, &QDialog::accepted, this, [this, request, printer, owner] {
        runWithProgress(QStringLiteral("Printing “%1”…").arg(printer->docName()), owner,
            [this, request, printer](Completion done, Progress) { return printTo(request, printer, done); });
    });
    dialog->open();
}

// The folder of a local document comes first, then the last export folder, then the user's
// Documents location.
QString MarkdownExporter::proposedFolder(const QUrl &documentUrl) const
{
    if (documentUrl.isLocalFile())
        return QFileInfo(documentUrl.toLocalFile()).absolutePath();
    if (!m_lastExportFolder.isEmpty())
        return m_lastExportFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MarkdownExporter::runWithProgress(
    const QString &label, QWidget *window, const std::function<QUuid(Completion, Progress)> &start)
{
    // Shown only when the job takes a while; until then the window just stays responsive.
    auto *progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, window);
    progress->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    progress->setMinimumDuration(500);
    // Neither auto-close nor auto-reset: reaching the maximum must not hide the dialog before the
    // job's completion deletes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    QPointer<QProgressDialog> guard(progress);
    QPointer<QWidget> owner(window);
    // start hands back the job so Cancel can abandon it; both callbacks check guard, since Cancel
    // may already have deleted the dialog.
    const QUuid job = start(
        [this, guard, owner](std::optional<ExportError> error) {
            if (guard)
                guard->deleteLater();
            if (error)
                presentError(*error, owner);
        },
        [guard](int done, int total) {
            if (!guard)
                return;
            // A real maximum turns the busy indicator into a bar, for example 2 of 5 PDF parts.
            guard->setMaximum(total);
            guard->setValue(done);
        });
    // Cancel removes the job, so its completion never runs and the dialog has to be deleted here
    // instead.
    connect(progress, &QProgressDialog::canceled, this, [this, job, guard] {
        cancel(job);
        if (guard)
            guard->deleteLater();
    });
}

QUuid MarkdownExporter::exportTo(ExportFormat format, const ExportRequest &request, const QString &path,
    Completion done, Progress progress)
{
    // The job is registered before any work starts, so every background callback finds its key
    // unless the job was cancelled meanwhile.
    const QUuid job = QUuid::createUuid();
    m_jobs.insert(job, {std::move(done), std::move(progress)});
    const auto write = [this, job, path](const QByteArray &bytes) { writeFile(job, path, bytes); };

    switch (format) {
    case ExportFormat::html:
        BackgroundTask::run<QByteArray>(
            this, [request] { return htmlData(request); }, write);
        break;
    case ExportFormat::rtf:
        BackgroundTask::run<QByteArray>(
            this, [request] { return rtfData(request); }, write);
        break;
    case ExportFormat::odt:
        BackgroundTask::run<QByteArray>(
            this, [request] { return odtData(request); },
            [this, job, write](const QByteArray &bytes) {
                // odtData gives empty bytes when its conversion fails, which is reported as a
                // conversion error rather than written.
                if (bytes.isEmpty())
                    finishJob(job, ExportError(ExportError::Kind::conversion));
                else
                    write(bytes);
            });
        break;
    case ExportFormat::pdf:
        // The page is split on the worker thread; printPart then renders the parts one after
        // another, starting with no finished PDFs.
        BackgroundTask::run<QList<QByteArray>>(
            this,
            [request, partBytes = m_pdfPartBytes] { return PageChunks::split(htmlData(request), partBytes); },
            [this, job, path](QList<QByteArray> parts) { printPart(job, parts, {}, path); });
        break;
    }
    return job;
}

QUuid MarkdownExporter::printTo(
    const ExportRequest &request, std::shared_ptr<QPrinter> printer, Completion done)
{
    const QUuid job = QUuid::createUuid();
    // A print job has no progress callback; it finishes in one step.
    m_jobs.insert(job, {std::move(done), {}});
    BackgroundTask::run<QByteArray>(
        this, [request] { return htmlData(request); },
        [this, job, printer](QByteArray html) {
            render(job, html, ExportError::Kind::print, [this, job, printer](WebRenderSession &session) {
                // Connected before printing starts, so the result signal cannot be missed.
                connect(&session, &WebRenderSession::printed, this, [this, job, s = &session](bool ok) {
                    if (m_draining.contains(s)) {
                        // Cancelled while its pages were painted; it goes once this signal returns.
                        QTimer::singleShot(0, this, [this, s] {
                            // remove is false when shutDown has already taken the session, so it
                            // is never deleted twice.
                            if (m_draining.remove(s))
                                delete s;
                        });
                        return;
                    }
                    // The session is released before the completion runs, so a completion that
                    // starts a new print finds no stale entry.
                    endSession(job);
                    finishJob(job, ok ? std::nullopt : std::optional<ExportError>(ExportError::Kind::print));
                });
                whenOnPaper(session, [printer](WebRenderSession &session) {
                    // Clamped again because the print dialog may have changed the printer's
                    // resolution.
                    preparePrinter(*printer);
                    session.print(printer);
                });
            });
        });
    return job;
}

void MarkdownExporter::render(const QUuid &job, const QByteArray &html, ExportError::Kind stage,
    std::function<void(WebRenderSession &session)> whenReady)
{
    // A job cancelled while its HTML was being built never gets a session.
    if (!m_jobs.contains(job))
        return;
    auto *session = new WebRenderSession(
        html,
        [this, job, whenReady](WebRenderSession &session, std::optional<ExportError> error) {
            // The job was cancelled during loading; endSession does nothing if cancel already took
            // the session.
            if (!m_jobs.contains(job)) {
                endSession(job);
                return;
            }
            if (error) {
                endSession(job);
                finishJob(job, error);
                return;
            }
            whenReady(session);
        },
        this);
    // Once loaded, a renderer that goes away takes the PDF or print job with it.
    connect(session->page(), &QWebEnginePage::renderProcessTerminated, this, [this, job, session, stage] {
        // A session that has not completed, or is no longer the job's current one, is ignored
        // here.
        if (!session->completed() || m_activeRenderers.value(job) != session)
            return;
        endSession(job);
        finishJob(job, ExportError(stage, QString(), QStringLiteral("the page renderer stopped")));
    });
    // Registered before start, so a callback fired from start can already find and end it.
    m_activeRenderers.insert(job, session);
    session->start();
}

void MarkdownExporter::printPart(
    const QUuid &job, const QList<QByteArray> &parts, const QList<QByteArray> &pdfs, const QString &path)
{
    // The number of finished PDFs is the index of the next part: with 3 parts and 1 PDF done, the
    // second part is rendered.
    render(job, parts.at(pdfs.size()), ExportError::Kind::pdf,
        [this, job, parts, pdfs, path](WebRenderSession &session) {
            whenOnPaper(session, [this, job, parts, pdfs, path](WebRenderSession &session) {
                session.page()->printToPdf(
                    [this, job, parts, pdfs, path](const QByteArray &data) {
                        // Each part's session ends as soon as its PDF arrives, so a job holds one
                        // session at a time.
                        endSession(job);
                        partPrinted(job, parts, pdfs + QList<QByteArray> {data}, path);
                    },
                    paperLayout());
            });
        });
}

void MarkdownExporter::partPrinted(
    const QUuid &job, const QList<QByteArray> &parts, const QList<QByteArray> &pdfs, const QString &path)
{
    // A cancel stops the chain here, even between parts.
    if (!m_jobs.contains(job))
        return;
    // printToPdf hands back empty data when it fails, so any empty part fails the whole PDF.
    if (pdfs.last().isEmpty()) {
        finishJob(job, ExportError(ExportError::Kind::pdf));
        return;
    }
    // Reported after each part, for example 2 of 5 once the second PDF is in.
    if (const Progress progress = m_jobs.value(job).progress)
        progress(int(pdfs.size()), int(parts.size()));
    // More parts remain, so the next one is rendered with the list grown by one.
    if (pdfs.size() < parts.size()) {
        printPart(job, parts, pdfs, path);
        return;
    }
    // Joining runs off the main thread; a single part goes through the merger as well.
    BackgroundTask::run<std::optional<QByteArray>>(
        this, [pdfs] { return PdfMerger::merge(pdfs); },
        [this, job, path](std::optional<QByteArray> merged) {
            if (!merged) {
                finishJob(job,
                    ExportError(
                        ExportError::Kind::pdf, QString(), QStringLiteral("its parts could not be joined")));
                return;
            }
            writeFile(job, path, *merged);
        });
}

void MarkdownExporter::whenOnPaper(
    WebRenderSession &session, std::function<void(WebRenderSession &session)> then)
{
    // The script's result may arrive after the session is gone; guard then skips the next step.
    QPointer<WebRenderSession> guard(&session);
    session.page()->runJavaScript(
        PreviewScripts::paperLinks(), QWebEngineScript::ApplicationWorld, [guard, then](const QVariant &) {
            if (guard)
                then(*guard);
        });
}

void MarkdownExporter::writeFile(const QUuid &job, const QString &path, const QByteArray &bytes)
{
    if (!m_jobs.contains(job))
        return;
    // ExportFile::write reports failure by throwing ExportError, which becomes the job's error.
    try {
        ExportFile::write(path, bytes);
        finishJob(job, std::nullopt);
    } catch (const ExportError &error) {
        finishJob(job, error);
    }
}

void MarkdownExporter::cancel(const QUuid &job)
{
    // Removing the key first makes callbacks still on their way stop; the session is then released
    // or left to finish printing.
    m_jobs.remove(job);
    endSession(job);
}

QByteArray MarkdownExporter::htmlData(const ExportRequest &request)
{
    return PageRenderer::page(request.source, request.documentUrl, request.imageAccess, request.nightMode);
}

QByteArray MarkdownExporter::rtfData(const ExportRequest &request)
{
    // The rich-text reader's time grows with the square of a page's length; parts keep it in
    // proportion for long documents.
    RtfWriter writer(request.title);
    // With parts of about 512 KiB, a 2 MiB page becomes about four short conversions instead of
    // one long one.
    for (const QByteArray &part : PageChunks::split(htmlData(request), rtfPartBytes))
        writer.append(*PageDocument::fromPage(part));
    return writer.finish();
}

QByteArray MarkdownExporter::odtData(const ExportRequest &request)
{
    // In parts for the same reason as RTF.
    OdtWriter writer(request.title);
    for (const QByteArray &part : PageChunks::split(htmlData(request), rtfPartBytes))
        writer.append(*PageDocument::fromPage(part));
    return writer.finish();
}

void MarkdownExporter::setErrorPresenter(ErrorPresenter presenter)
{
    m_presentError = std::move(presenter);
}

void MarkdownExporter::presentError(const ExportError &error, QWidget *window)
{
    // A presenter set through setErrorPresenter replaces the alert entirely.
    if (m_presentError) {
        m_presentError(error, window);
        return;
    }
    // Application-modal rather than attached to the window: the window may have moved on.
    auto *alert = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::applicationName(), error.message(), QMessageBox::Ok, window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
}

void MarkdownExporter::finishJob(const QUuid &job, std::optional<ExportError> error)
{
    const auto it = m_jobs.find(job);
    if (it == m_jobs.end())
        return;
    // The completion is taken and the entry erased before it runs, so no job finishes twice, even
    // if the completion starts or cancels jobs.
    const Completion done = std::move(it->done);
    m_jobs.erase(it);
    if (done)
        done(std::move(error));
}

void MarkdownExporter::endSession(const QUuid &job)
{
    // take removes the entry, so a second call for the same job finds nothing and returns.
    WebRenderSession *session = m_activeRenderers.take(job);
    if (!session)
        return;
    // The engine paints a print job's pages on a thread of its own, onto the printer the session
    // holds: a session that prints goes once its pages are done.
    if (session->isPrinting()) {
        m_draining.insert(session);
        return;
    }
    // Sessions end from inside their own signals; delete them once those have returned.
    session->deleteLater();
}
