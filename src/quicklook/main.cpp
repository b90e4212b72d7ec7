// wendle-quicklook FILE [-o OUT]: writes the preview page of a Markdown file.
// wendle-quicklook --thumbnail SIZE FILE OUT.png: draws the top of that page as a thumbnail.
#include "PreviewError.h"
#include "PreviewProvider.h"
#include "ThumbnailCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

// Prints the subject and the reason as the tool's single error line and returns status 1.
int fail(const QString &subject, const QString &reason)
{
    std::fprintf(stderr, "wendle-quicklook: %s: %s\n", qUtf8Printable(subject), qUtf8Printable(reason));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Thumbnail mode is checked before any application object exists, because it creates its own
    // QApplication and has to set up its environment first.
    if (ThumbnailCommand::isRequested(argc, argv))
        return ThumbnailCommand::run(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wendle-quicklook"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WENDLE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders a Markdown file into the standalone HTML page that Wendle shows in its preview:\n"
        "UTF-8, colours following the viewer's light or dark appearance, local pictures from the\n"
        "file's own folder embedded, nothing loaded from the network.\n"
        "The page goes to standard output unless --output names a file. A file that cannot be\n"
        "read, or is not UTF-8 text (or UTF-16/UTF-32 with a byte-order mark), makes the tool\n"
        "exit with status 1 and a one-line reason on standard error, writing no page."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the page to <file> instead of standard output."), QStringLiteral("file"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The Markdown file to render."));
    // The parser handles --help and --version itself and ends the program there; it does the same
    // for an unknown option.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    // No file, or more than one, is a usage error with status 2, which is distinct from the status
    // 1 of a file that fails.
    if (files.size() != 1) {
        std::fprintf(stderr, "wendle-quicklook: expected one Markdown file (see --help)\n");
        return 2;
    }
    const QString path = files.first();

    QByteArray page;
    // The whole page is rendered before anything is written, so a failed read or decode leaves no
    // partial page anywhere.
    try {
        page = PreviewProvider::providePreview(path);
    } catch (const PreviewError &error) {
        return fail(path, error.message());
    }

    if (parser.isSet(output)) {
        const QString target = parser.value(output);
        QSaveFile file(target);
        // A short write counts as a failure, and commit replaces the target only when everything
        // was written.
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
            return fail(target, file.errorString());
        return 0;
    }
    // Comparing the written count and flushing catch a short write or a failed flush before the
    // tool reports success.
    if (std::fwrite(page.constData(), 1, size_t(page.size()), stdout) != size_t(page.size())
        || std::fflush(stdout) != 0)
        return fail(QStringLiteral("standard output"), QStringLiteral("The page could not be written."));
    return 0;
}
