// Times of the preview and the exports on the Welcome document repeated to 100 KB and 1 MB:
// the preview's first load, the RTF conversion, the PDF export (one part, and in parts of
// 256 KB), and a 256-pixel thumbnail. Wall-clock times of single runs, because most of the work
// happens in the web engine's own processes. Prints `export size=… preview_ms=… rtf_ms=…
// pdf_ms=… pdf_pages=… pdf_parts_ms=… thumbnail_ms=…` per size.
#include "ExportRequest.h"
#include "MarkdownExporter.h"
#include "PageRenderer.h"
#include "PageThumbnail.h"
#include "PreviewEngine.h"
#include "RenderedMarkdownView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString document(qsizetype bytes)
{
    QFile welcome(QStringLiteral(":/Welcome.md"));
    welcome.open(QIODevice::ReadOnly);
    QString section = QString::fromUtf8(welcome.readAll());
    section.remove(QStringLiteral("[^paper]"));
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += QString(section).replace(QStringLiteral("# Welcome to Wendle"), QStringLiteral("# Part %1").arg(i));
    return text;
}

// Runs the event loop until `done` is set; returns the milliseconds that took.
template<typename Start> qint64 timed(Start start)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    bool done = false;
    start([&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return clock.elapsed();
}

int pdfPages(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    return int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

} // namespace

int main(int argc, char **argv)
{
    PreviewEngine::prepare();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    MarkdownExporter &exporter = MarkdownExporter::shared();

    for (const qsizetype size : {qsizetype(100'000), qsizetype(1'000'000)}) {
        ExportRequest request;
        request.source = document(size);
        request.title = QStringLiteral("Bench");

        RenderedMarkdownView view;
        view.resize(800, 600);
        view.show();
        RenderedMarkdown preview;
        preview.source = request.source;
        const qint64 previewMs = timed([&](auto finish) {
            QObject::connect(&view, &RenderedMarkdownView::pageReady, &view, finish);
            view.apply(preview);
        });

        QElapsedTimer clock;
        clock.start();
        const QByteArray rtf = MarkdownExporter::rtfData(request);
        const qint64 rtfMs = clock.elapsed();

        const QString pdf = folder.filePath(QStringLiteral("bench.pdf"));
        const auto exportPdf = [&](auto finish) {
            exporter.exportTo(ExportFormat::pdf, request, pdf, [finish](std::optional<ExportError>) { finish(); });
        };
        const qint64 pdfMs = timed(exportPdf);
        const int pages = pdfPages(pdf);
        exporter.setPdfPartBytes(256 * 1024);
        const qint64 partsMs = timed(exportPdf);
        exporter.setPdfPartBytes(MarkdownExporter::defaultPdfPartBytes);

        clock.restart();
        const QImage thumbnail = PageThumbnail::render(
            PageRenderer::page(PageThumbnail::leadingPart(request.source), QUrl(), std::nullopt, false), 256);
        const qint64 thumbnailMs = clock.elapsed();

        std::printf("export size=%lld preview_ms=%lld rtf_ms=%lld rtf_bytes=%lld pdf_ms=%lld pdf_pages=%d "
                    "pdf_parts_ms=%lld thumbnail_ms=%lld thumbnail_ok=%d\n",
            static_cast<long long>(size), static_cast<long long>(previewMs), static_cast<long long>(rtfMs),
            static_cast<long long>(rtf.size()), static_cast<long long>(pdfMs), pages, static_cast<long long>(partsMs),
            static_cast<long long>(thumbnailMs), int(!thumbnail.isNull()));
        std::fflush(stdout);
    }
    return 0;
}
