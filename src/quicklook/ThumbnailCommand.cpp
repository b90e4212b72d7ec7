/*
 * Runs the thumbnail mode from start to end. It checks the arguments, sets up an offscreen
 * application and decodes the Markdown file. It then renders the leading part of the file's page
 * in the light theme and saves the drawing as a PNG. Each failure prints one line and returns its
 * exit status instead of throwing.
 */
#include "ThumbnailCommand.h"

#include "MarkdownFile.h"
#include "PageRenderer.h"
#include "PageThumbnail.h"
#include "PreviewEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>
#include <cstring>

namespace {

int fail(const QString &subject, const QString &reason)
{
    std::fprintf(stderr, "wendle-quicklook: %s: %s\n", qUtf8Printable(subject), qUtf8Printable(reason));
    return 1;
}

// The engine reports its set-up on standard error; a thumbnailer's one line is the reason.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

bool ThumbnailCommand::isRequested(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--thumbnail") == 0;
}

int ThumbnailCommand::run(int argc, char **argv)
{
    // The arguments must be exactly the program, --thumbnail, SIZE, FILE and OUT; anything else is
    // a usage error with status 2.
    if (argc != 5) {
        std::fprintf(stderr, "wendle-quicklook: usage: --thumbnail SIZE FILE OUT.png\n");
        return 2;
    }
    bool ok = false;
    const int size = QByteArray(argv[2]).toInt(&ok);
    // "256" passes, while "0", "5000" and "256px" fail, the last one because toInt rejects
    // trailing text.
    if (!ok || size < 1 || size > 4096) {
        std::fprintf(stderr, "wendle-quicklook: the size must be a number of pixels from 1 to 4096\n");
        return 2;
    }

    // File managers run thumbnailers without a display; nothing is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable, the message handler and the engine preparation all come before
    // QApplication, which reads the platform when it is constructed.
    qInstallMessageHandler(quietMessages);
    PreviewEngine::prepare();
    QApplication app(argc, argv);
    const QString input = QFile::decodeName(argv[3]);
    const QString output = QFile::decodeName(argv[4]);

    const QFileInfo info(input);
    if (info.isDir())
        return fail(input, QStringLiteral("Is a folder, not a file."));
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return fail(input, file.errorString());
    QString source;
    try {
        source = MarkdownFile::decode(file.readAll()).source;
    } catch (const MarkdownFileError &error) {
        return fail(input, error.message());
    }

    // Thumbnails are cached and shown beside each other: always the light page, whatever the
    // appearance of the moment.
    const QByteArray html = PageRenderer::page(PageThumbnail::leadingPart(source),
        QUrl::fromLocalFile(info.absoluteFilePath()), std::nullopt, false);
    const QImage thumbnail = PageThumbnail::render(html, size);
    if (thumbnail.isNull())
        return fail(input, QStringLiteral("The page could not be drawn."));

    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier thumbnail
    // in place.
    QSaveFile target(output);
    if (!target.open(QIODevice::WriteOnly) || !thumbnail.save(&target, "PNG") || !target.commit())
        return fail(output, target.errorString());
    return 0;
}
