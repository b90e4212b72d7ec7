/*
 * Drives MarkdownExporter::shared() end to end: PDF, HTML and RTF exports, printing through a
 * QPrinter, cancelling and shutting down. Each test checks the files left behind, reading them
 * back with external PDF tools. The exporter is one shared object whose asynchronous jobs report
 * through a completion callback, so tests wait on a flag with qWaitFor. Many tests then check that
 * activeRendererCount is back to zero. Settings changed on the exporter, such as the PDF part size
 * and the error presenter, are reset by the test that changed them. The dialog tests confirm the
 * save dialog as a user would and capture errors through the presenter hook.
 */
#include "MarkdownExporter.h"

#include <gtest/gtest.h>

#include "ExportRequest.h"
#include "PreviewEngine.h"
#include "RtfText.h"
#include "WebTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using webtest::toolOutput;

// A missing or unreadable file gives an empty array, which then fails the content comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs an export to its end and returns its error, if any.
std::optional<ExportError> exportAndWait(
    ExportFormat format, const ExportRequest &request, const QString &path)
{
    bool finished = false;
    std::optional<ExportError> result;
    // The callback stores the error and raises the flag; qWaitFor keeps the event loop running so
    // the exporter's queued work proceeds.
    MarkdownExporter::shared().exportTo(format, request, path, [&](std::optional<ExportError> error) {
        result = std::move(error);
        finished = true;
    });
    // After 60 seconds the wait gives up and returns a load error reading "timed out", so the
    // caller's assertion fails with that message.
    if (!QTest::qWaitFor([&] { return finished; }, 60000))
        return ExportError(ExportError::Kind::load, QString(), QStringLiteral("timed out"));
    return result;
}

int pdfPages(const QString &path)
{
    // Parses pdfinfo's "Pages:" line, e.g. "Pages:          4" gives 4; output with no such line
    // gives 0.
    const QString info = QString::fromUtf8(toolOutput(QStringLiteral("pdfinfo"), {path}));
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

ExportRequest longRead()
{
    ExportRequest request;
    request.title = QStringLiteral("Long Read");
    request.source
        = QStringLiteral("# Long Read\n\nSee [the site](https://example.org/) or [the notes](notes.md).\n\n");
    // The heading plus 150 paragraphs span several PDF sheets, at least 3 as the first test
    // checks. The opening line holds one absolute link and one relative link.
    for (int i = 1; i <= 150; ++i)
        request.source += QStringLiteral("Paragraph number %1 says something worth keeping.\n\n").arg(i);
    request.source += QStringLiteral("The very last line.\n");
    return request;
}

class MarkdownExporterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const QString &name) const { return folder.filePath(name); }
};

TEST_F(MarkdownExporterTest, exportsAMultiPagePdfWithRealText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The umask is fixed to 022 for the export and restored right after, so the file's expected
    // mode is 0644.
    const mode_t mask = ::umask(022);
    const auto error = exportAndWait(ExportFormat::pdf, longRead(), path(QStringLiteral("Long Read.pdf")));
    ::umask(mask);
    // The streamed message is evaluated only when the assertion fails, that is, only when an error
    // is present.
    ASSERT_FALSE(error) << qPrintable(error->message());

    const QString file = path(QStringLiteral("Long Read.pdf"));
    EXPECT_GE(pdfPages(file), 3);
    const QString text
        = QString::fromUtf8(toolOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("Paragraph number 1 says something worth keeping.")));
    EXPECT_TRUE(text.contains(QStringLiteral("The very last line.")));
    struct stat info { };
    ::stat(QFile::encodeName(file).constData(), &info);
    // Only the rwx bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // No renderer may outlive a finished export.
    EXPECT_EQ(MarkdownExporter::shared().activeRendererCount(), 0);
}

TEST_F(MarkdownExporterTest, laysALongDocumentOutInPartsAndJoinsThem)
{
    ExportRequest request = longRead();
    // A footnote on the last numbered paragraph, defined after all of them, puts the note on one
    // of the final sheets, far from the first part.
    request.source.replace(
        QStringLiteral("Paragraph number 150 says"), QStringLiteral("Paragraph number 150[^note] says"));
    request.source += QStringLiteral("\n[^note]: The note at the very end.\n");
    // A 5000-byte part size forces several parts. The default is restored as soon as the wait
    // ends, before any assertion can return early, so later tests get the default.
    MarkdownExporter::shared().setPdfPartBytes(5000);
    QList<std::pair<int, int>> steps;
    bool finished = false;
    std::optional<ExportError> result;
    const QString file = path(QStringLiteral("parts.pdf"));
    MarkdownExporter::shared().exportTo(
        ExportFormat::pdf, request, file,
        [&](std::optional<ExportError> error) {
            result = std::move(error);
            finished = true;
        },
        [&](int done, int total) {
            steps.append({done, total});
        });
    const bool ended = QTest::qWaitFor([&] { return finished; }, 60000);
    MarkdownExporter::shared().setPdfPartBytes(MarkdownExporter::defaultPdfPartBytes);
    ASSERT_TRUE(ended);
    ASSERT_FALSE(result) << qPrintable(result->message());

    ASSERT_GE(steps.size(), 2);
    for (qsizetype i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps.at(i), std::make_pair(int(i + 1), int(steps.size())));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    // pdfinfo must write nothing to standard error for the joined file.
    EXPECT_EQ(info.readAllStandardError(), QByteArray()) << "the joined file needed repairs";
    // Every part adds at least one sheet.
    EXPECT_GE(pdfPages(file), steps.size());
    const QString text
        = QString::fromUtf8(toolOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
    const qsizetype first = text.indexOf(QStringLiteral("Paragraph number 1"));
    const qsizetype middle = text.indexOf(QStringLiteral("Paragraph number 75 says"));
    const qsizetype last = text.indexOf(QStringLiteral("The note at the very end."));
    EXPECT_TRUE(first >= 0 && first < middle && middle < last) << first << " " << middle << " " << last;
    // Links within a part keep the places they lead to, on the right sheet of the whole.
    int notePage = 0;
    const QString dests
        = QString::fromUtf8(toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-dests"), file}));
    for (const QString &line : dests.split(QLatin1Char('\n'))) {
        // The code takes the first field of the line naming the "fn-note" destination as the page
        // that link opens.
        if (line.endsWith(QLatin1String("\"fn-note\"")))
            notePage = line.simplified().section(QLatin1Char(' '), 0, 0).toInt();
    }
    ASSERT_GT(notePage, 0) << qPrintable(dests);
    const QString sheet = QString::fromUtf8(toolOutput(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(notePage), QStringLiteral("-l"), QString::number(notePage),
            file, QStringLiteral("-")}));
    // The destination's page must hold the note itself, so the page was offset by the sheets of
    // the parts before it.
    EXPECT_TRUE(sheet.contains(QStringLiteral("The note at the very end."))) << qPrintable(sheet);
}

TEST_F(MarkdownExporterTest, writesThePageAndItsRichTextAsTheyAreRendered)
{
    ExportRequest request = longRead();
    request.nightMode = true;
    ASSERT_FALSE(exportAndWait(ExportFormat::html, request, path(QStringLiteral("a.html"))));
    // The written file must equal htmlData byte for byte, so writing adds nothing to what the
    // exporter renders.
    EXPECT_EQ(contents(path(QStringLiteral("a.html"))), MarkdownExporter::htmlData(request));
    EXPECT_TRUE(contents(path(QStringLiteral("a.html"))).contains("color-scheme: dark;"));

    ASSERT_FALSE(exportAndWait(ExportFormat::rtf, request, path(QStringLiteral("a.rtf"))));
    const QByteArray rtf = contents(path(QStringLiteral("a.rtf")));
    EXPECT_EQ(rtf, MarkdownExporter::rtfData(request));
    // Newlines on both sides show that the last paragraph reached the RTF whole, as one paragraph.
    EXPECT_TRUE(
        rtfText(rtf).contains(QStringLiteral("\nParagraph number 150 says something worth keeping.\n")));
}

TEST_F(MarkdownExporterTest, reportsAFolderThatCannotBeWrittenAndWritesNothing)
{
    // A plain file used as a folder makes any path below it unwritable, even for root, unlike a
    // read-only folder.
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both formats must fail with a write error naming the target file, and the folder must hold
    // only the blocker afterwards.
    for (ExportFormat format : {ExportFormat::html, ExportFormat::pdf}) {
        const QString target = path(QStringLiteral("not-a-folder/out.") + ExportFormats::extension(format));
        const auto error = exportAndWait(format, longRead(), target);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ExportError::Kind::write);
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("“out."))) << qPrintable(error->message());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {QStringLiteral("not-a-folder")});
    EXPECT_EQ(MarkdownExporter::shared().activeRendererCount(), 0);
}

TEST_F(MarkdownExporterTest, aCancelledExportWritesNothingAndReportsNothing)
{
    bool reported = false;
    const QUuid job = MarkdownExporter::shared().exportTo(ExportFormat::pdf, longRead(),
        path(QStringLiteral("x.pdf")), [&](std::optional<ExportError>) { reported = true; });
    // Cancel while the page is laid out offscreen, the longest step.
    ASSERT_TRUE(QTest::qWaitFor([] { return MarkdownExporter::shared().activeRendererCount() == 1; }, 10000));
    MarkdownExporter::shared().cancel(job);
    // The two-second wait gives a late completion time to arrive; none may, and no file may be
    // written.
    QTest::qWait(2000);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.pdf"))));
    EXPECT_EQ(MarkdownExporter::shared().activeRendererCount(), 0);
}

TEST_F(MarkdownExporterTest, printsAndEndsTheSession)
{
    // The printer is shared, so the exporter can hold it while its pages are painted.
    auto printer = std::make_shared<QPrinter>();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path(QStringLiteral("printed.pdf")));
    bool finished = false;
    std::optional<ExportError> result;
    ExportRequest request;
    request.source = QStringLiteral("# Printed\n\nOn paper.\n");
    MarkdownExporter::shared().printTo(request, printer, [&](std::optional<ExportError> error) {
        result = std::move(error);
        finished = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(result);
    // A heading and one short paragraph fit on one sheet.
    EXPECT_EQ(pdfPages(path(QStringLiteral("printed.pdf"))), 1);
    EXPECT_EQ(MarkdownExporter::shared().activeRendererCount(), 0);
}

// The first sheet of a PDF as a picture at `dpi`.
QImage firstSheet(const QString &file, int dpi)
{
    // With -singlefile, pdftoppm writes prefix.png instead of numbered files. The image is loaded
    // before the temporary folder is removed on return.
    QTemporaryDir out;
    const QString prefix = out.filePath(QStringLiteral("sheet"));
    toolOutput(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            file, prefix});
    // RGB32 lets inkOf read each scan line as QRgb values.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

// Where the ink (dark pixels) of a sheet lies, and in how many separate bands of rows.
struct Ink {
    QRect bounds;
    int bands = 0;
};

Ink inkOf(const QImage &sheet)
{
    Ink ink;
    bool inBand = false;
    for (int y = 0; y < sheet.height(); ++y) {
        bool rowInked = false;
        const auto *row = reinterpret_cast<const QRgb *>(sheet.constScanLine(y));
        for (int x = 0; x < sheet.width(); ++x) {
            // A pixel with a grey value below 128 counts as ink, and bounds grows to cover it.
            if (qGray(row[x]) < 128) {
                rowInked = true;
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
        // A band starts at each inked row that follows a blank row or the top, e.g. inked rows
        // 10–12 and 20 give 2 bands.
        if (rowInked && !inBand)
            ++ink.bands;
        inBand = rowInked;
    }
    return ink;
}

TEST_F(MarkdownExporterTest, aLightPdfIsAWhiteSheetWithMarginsAndWrapsLongCode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ExportRequest request;
    // 40 x's followed by 200 digits make one 240-character code line, far wider than the sheet's
    // text width.
    request.source = QStringLiteral("# Sheet\n\nA short paragraph.\n\n```\n") + QString(40, QLatin1Char('x'))
        + QStringLiteral("0123456789").repeated(20) + QStringLiteral("\n```\n");
    const QString file = path(QStringLiteral("sheet.pdf"));
    ASSERT_FALSE(exportAndWait(ExportFormat::pdf, request, file));

    constexpr int dpi = 100;
    const QImage sheet = firstSheet(file, dpi);
    ASSERT_FALSE(sheet.isNull());
    // 14 / 25.4 * 100 = 55.1, truncated to 55 pixels.
    const int margin = int(14 / 25.4 * dpi); // 14 mm
    // All four corners and a point low on the sheet, below the short content, must be white.
    for (const QPoint corner : {QPoint(2, 2), QPoint(sheet.width() - 3, 2), QPoint(2, sheet.height() - 3),
             QPoint(sheet.width() - 3, sheet.height() - 3)})
        EXPECT_TRUE(isWhite(sheet.pixel(corner))) << corner.x() << "," << corner.y();
    EXPECT_TRUE(isWhite(sheet.pixel(sheet.width() / 2, sheet.height() * 4 / 5)))
        << "no paper colour behind the page";
    EXPECT_TRUE(isWhite(sheet.pixel(margin + 3, margin + 3))) << "no paper colour at the margin's edge";

    const Ink ink = inkOf(sheet);
    EXPECT_GE(ink.bounds.left(), margin - 1) << "text keeps the left margin";
    EXPECT_LE(ink.bounds.right(), sheet.width() - margin) << "text keeps the right margin";
    // The heading and paragraph give at least 2 bands, and the wrapped code line at least 3 more.
    EXPECT_GE(ink.bands, 2 + 3) << "the long code line wraps onto several lines";
}

// The lowest horizontal resolution of the pictures a printed PDF carries, in pixels per inch.
int lowestImageResolution(const QString &file)
{
    const QString list
        = QString::fromUtf8(toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}));
    int lowest = 0;
    // The first two lines of the listing are headers. Each later line with at least 13 fields has
    // its thirteenth field read as a resolution, and the smallest one is kept; 0 means no picture
    // was listed.
    for (const QString &line : list.split(QLatin1Char('\n')).mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 13)
            continue;
        const int ppi = fields.at(12).toInt();
        lowest = lowest == 0 ? ppi : std::min(lowest, ppi);
    }
    return lowest;
}

// Prints `request` onto a PDF file through `printer` and returns the job.
QUuid startPrinting(const ExportRequest &request, const std::shared_ptr<QPrinter> &printer,
    const QString &file, bool &finished)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    // The callback captures `finished` by reference, so the caller's flag must stay alive until
    // the job reports or is cancelled.
    return MarkdownExporter::shared().printTo(
        request, printer, [&finished](std::optional<ExportError>) { finished = true; });
}

TEST_F(MarkdownExporterTest, printsAtPrinterResolutionEvenFromAScreenResolutionPrinter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages is not installed";
    // A printer set to screen resolution must still produce pictures of at least 300 pixels per
    // inch in the PDF.
    auto printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
    bool finished = false;
    ExportRequest request;
    request.source = QStringLiteral("# Sharp\n\nSmall print stays legible.\n");
    startPrinting(request, printer, path(QStringLiteral("sharp.pdf")), finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_GE(lowestImageResolution(path(QStringLiteral("sharp.pdf"))), 300);
}

TEST_F(MarkdownExporterTest, cancellingAPrintKeepsThePrinterUntilItsPagesAreDone)
{
    ExportRequest request = longRead();
    // Doubling the long read makes the print last long enough to cancel in the middle; the file
    // should reach at least 6 sheets.
    request.source += request.source;
    auto printer = std::make_shared<QPrinter>();
    const QString file = path(QStringLiteral("cancelled.pdf"));
    bool finished = false;
    const QUuid job = startPrinting(request, printer, file, finished);
    // The pages are being painted once the printer has opened its file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 60000));
    MarkdownExporter::shared().cancel(job);
    // Once the test's own reference is dropped, the weak pointer shows whether the exporter still
    // holds the printer.
    const std::weak_ptr<QPrinter> painted = printer;
    printer.reset();
    // 50 ms after the cancel, the printer must still be held for painting; it must then be
    // released within 120 seconds.
    QTest::qWait(50);
    EXPECT_FALSE(painted.expired()) << "the printer went while its pages were painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.expired(); }, 120000)) << "the printer was never let go";
    // Cancelling stops the job's report but not the painting already begun, so every page reaches
    // the file.
    EXPECT_GE(pdfPages(file), 6) << "every page was painted";
    EXPECT_FALSE(finished) << "a cancelled job reports nothing";
    EXPECT_TRUE(QTest::qWaitFor([] { return MarkdownExporter::shared().activeRendererCount() == 0; }, 5000));
}

TEST_F(MarkdownExporterTest, shuttingDownWaitsForAPrintInProgress)
{
    ExportRequest request = longRead();
    request.source += request.source;
    auto printer = std::make_shared<QPrinter>();
    const QString file = path(QStringLiteral("quit.pdf"));
    bool finished = false;
    startPrinting(request, printer, file, finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 60000));
    const std::weak_ptr<QPrinter> painted = printer;
    printer.reset();
    // shutDown must block until the print has finished and its printer is released, so the checks
    // right after need no wait.
    MarkdownExporter::shared().shutDown();
    EXPECT_TRUE(painted.expired()) << "the printer outlived the shutdown";
    EXPECT_GE(pdfPages(file), 6) << "the print was finished before the shutdown returned";
    EXPECT_EQ(MarkdownExporter::shared().activeRendererCount(), 0);
}

TEST_F(MarkdownExporterTest, leavesOutPicturesBeyondTheBudget)
{
    // Two pictures of 7 MiB each: together they exceed what one page may embed.
    QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a");
    // resize zero-fills the array after the given bytes up to 7 MiB.
    picture.resize(7 * 1024 * 1024);
    for (const char *name : {"first.png", "second.png"}) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    ExportRequest request;
    request.source = QStringLiteral("![one](first.png)\n\n![two](second.png)\n");
    // The document URL places the Markdown file in the temporary folder, so relative picture paths
    // resolve there.
    request.documentUrl = QUrl::fromLocalFile(path(QStringLiteral("pictures.md")));
    ASSERT_FALSE(exportAndWait(ExportFormat::html, request, path(QStringLiteral("pictures.html"))));
    const QByteArray html = contents(path(QStringLiteral("pictures.html")));
    // Exactly one picture is embedded; the other keeps its relative source.
    EXPECT_EQ(html.count("src=\"data:image/png;base64,"), 1);
    EXPECT_TRUE(html.contains("src=\"second.png\""));
}

} // namespace

namespace {

// Returns the first visible top-level file dialog, or null when none is shown.
QFileDialog *openFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The save dialog as the document's Export commands show it, confirmed as the user would.
class MarkdownExporterDialogTest : public MarkdownExporterTest {
protected:
    QWidget window;
    QList<std::pair<QString, QWidget *>> presented;

    void SetUp() override
    {
        window.show();
        // Errors go to this hook instead of a message box; the hook records each message and its
        // owner.
        MarkdownExporter::shared().setErrorPresenter([this](const ExportError &error, QWidget *owner) {
            presented.append({error.message(), owner});
        });
    }
    // Clearing the hook and rejecting any dialog still open means later tests start with no
    // presenter and no modal dialog.
    void TearDown() override
    {
        MarkdownExporter::shared().setErrorPresenter({});
        if (QFileDialog *dialog = openFileDialog())
            dialog->reject();
    }
};

TEST_F(MarkdownExporterDialogTest, proposesTheTitleBesideTheDocumentAndExportsThere)
{
    ExportRequest request;
    request.source = QStringLiteral("# Trip\n");
    request.title = QStringLiteral(" Trip: Day 1/2 ");
    request.documentUrl = QUrl::fromLocalFile(path(QStringLiteral("trip.md")));
    // exportRTF returns while the dialog is still open, so the dialog is found among the top-level
    // widgets right away.
    MarkdownExporter::shared().exportRTF(request, &window);

    QFileDialog *dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << "a sheet of the document window";
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("Rich Text Document (*.rtf)")});
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    // The title " Trip: Day 1/2 " becomes "Trip- Day 1-2.rtf", proposed beside trip.md in the
    // document's folder.
    const QString proposed = path(QStringLiteral("Trip- Day 1-2.rtf"));
    EXPECT_EQ(dialog->selectedFiles(), QStringList {proposed});

    QMetaObject::invokeMethod(dialog, "accept");
    // The file appears only after the dialog is accepted, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(proposed); }, 10000));
    EXPECT_TRUE(contents(proposed).startsWith("{\\rtf1"));
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(MarkdownExporterDialogTest, showsAFailedExportToTheApplication)
{
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportRequest request;
    request.source = QStringLiteral("Text\n");
    MarkdownExporter::shared().exportHTML(request, &window);
    QFileDialog *dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    // With no title and no document, the dialog proposes Untitled.html; section(-1) keeps only the
    // part after the last slash.
    EXPECT_EQ(
        dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("Untitled.html"));
    // Choosing a name inside something that is not a folder, as a typed path can.
    dialog->selectFile(path(QStringLiteral("not-a-folder/Untitled.html")));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presented.isEmpty(); }, 10000));
    EXPECT_TRUE(presented.first().first.startsWith(QStringLiteral("“Untitled.html” could not be saved")))
        << qPrintable(presented.first().first);
}

TEST_F(MarkdownExporterDialogTest, alertsApplicationModally)
{
    // With the hook cleared, presentError shows a message box.
    MarkdownExporter::shared().setErrorPresenter({});
    MarkdownExporter::shared().presentError(
        ExportError(
            ExportError::Kind::write, QStringLiteral("/notes/a.pdf"), QStringLiteral("Permission denied")),
        &window);
    QMessageBox *alert = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            alert = box;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal) << "not a sheet of the window";
    // /notes/a.pdf gives the file name “a.pdf” and the folder “notes”, and the message ends with
    // the reason and a full stop.
    EXPECT_EQ(alert->text(),
        QStringLiteral("“a.pdf” could not be saved in the folder “notes”: Permission denied."));
    // The alert is closed so it does not linger over later tests.
    alert->close();
}

} // namespace
