/*
 * Runs an export from the command line with no window: main() sets up an offscreen Qt application,
 * and run() parses the arguments, reads and decodes the Markdown file, then waits in a local event
 * loop until the shared exporter reports back. Failures come back as a Result, with exit code 2
 * for usage mistakes and 1 for read, decode or export failures, and main() prints the message to
 * standard error.
 */
#include "HeadlessExport.h"

#include "ExportError.h"
#include "ExportFormats.h"
#include "MarkdownExporter.h"
#include "MarkdownFile.h"
#include "PreviewEngine.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

constexpr int usageExit = 2;
constexpr int failureExit = 1;

HeadlessExport::Result usage(const QString &problem)
{
    return {usageExit, problem + QStringLiteral(" (usage: --export html|pdf|rtf|odt FILE.md -o OUT [--dark])")};
}

// Drops debug, info and warning messages; only critical and fatal ones reach standard error, one
// per line.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

// Looks for an exact "--export" in every argument after the program name, wherever it stands.
bool HeadlessExport::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--export") == 0)
            return true;
    }
    return false;
}

int HeadlessExport::main(int argc, char **argv)
{
    // An export shows nothing, so it needs no display and works over a plain terminal.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep standard error to the one line a script reads: the engine reports its set-up there.
    qInstallMessageHandler(quietMessages);
    PreviewEngine::prepare();
    QApplication app(argc, argv);
    // mid(1) drops the program name.
    const Result result = run(QCoreApplication::arguments().mid(1));
    // Finished render sessions are deleted late; let them go before the engine's profile does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (result.exitCode != 0)
        std::fprintf(stderr, "wendle: %s\n", qPrintable(result.error));
    return result.exitCode;
}

HeadlessExport::Result HeadlessExport::run(const QStringList &arguments)
{
    std::optional<ExportFormat> format;
    QString input;
    QString output;
    bool dark = false;
    // Options and the one input may come in any order; a later --export or -o replaces an earlier
    // one, and a lone "-" counts as a file name.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--export")) {
            // The index moves past the option, so its value is consumed here and not read again as
            // the input file.
            if (++i >= arguments.size())
                return usage(QStringLiteral("--export needs a format"));
            format = ExportFormats::fromName(arguments.at(i));
            if (!format)
                return usage(QStringLiteral("unknown export format “%1”").arg(arguments.at(i)));
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            if (++i >= arguments.size())
                return usage(QStringLiteral("%1 needs a file name").arg(argument));
            output = arguments.at(i);
        } else if (argument == QLatin1String("--dark")) {
            dark = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            return usage(QStringLiteral("unknown option “%1”").arg(argument));
        } else if (input.isEmpty()) {
            input = argument;
        } else {
            return usage(QStringLiteral("more than one file given (“%1”)").arg(argument));
        }
    }
    // These checks follow the loop so argument order does not matter; the first missing piece is
    // the one reported.
    if (!format)
        return usage(QStringLiteral("no export format given"));
    if (input.isEmpty())
        return usage(QStringLiteral("no Markdown file given"));
    if (output.isEmpty())
        return usage(QStringLiteral("no output file given"));

    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return {failureExit, ExportError(ExportError::Kind::read, input, file.errorString()).message()};
    ExportRequest request;
    try {
        request.source = MarkdownFile::decode(file.readAll()).source;
    } catch (const MarkdownFileError &error) {
        return {failureExit, QStringLiteral("“%1”: %2").arg(QFileInfo(input).fileName(), error.message())};
    }
    // The absolute path gives local pictures a base, and the name without its last extension
    // becomes the title, so notes.v2.md is titled notes.v2.
    request.documentUrl = QUrl::fromLocalFile(QFileInfo(input).absoluteFilePath());
    request.title = QFileInfo(input).completeBaseName();
    request.nightMode = dark;

    Result result;
    QEventLoop loop;
    // The callback captures result and loop by reference, which holds because loop.exec() returns
    // only after the callback calls quit(); on success result keeps its defaults.
    MarkdownExporter::shared().exportTo(*format, request, output, [&](std::optional<ExportError> error) {
        if (error)
            result = {failureExit, error->message()};
        loop.quit();
    });
    loop.exec();
    return result;
}
