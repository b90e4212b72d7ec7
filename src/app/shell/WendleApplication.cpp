/*
 * Entry point of the program: it parses the command line, then exports without a window, prints
 * help or the version, saves a screenshot of one document, forwards the files to a running
 * instance, or starts the full application. The order matters: headless export is checked before
 * anything else, the QApplication is made only once the arguments are accepted and a display
 * exists, and forwarding happens before any preferences, drafts or recents are made. In the full
 * run the preferences, spell checker, controller and delegate live on main's stack for the life of
 * the event loop, wired together by signals, and both a normal quit and a logout autosave each
 * open document.
 */
#include "shell/WendleApplication.h"

#include "HeadlessExport.h"
#include "PreviewEngine.h"
#include "RapworthAudio.h"
#include "SpellChecker.h"
#include "SpellingLanguages.h"
#include "WritingFontLookup.h"
#include "commands/CommandDispatcher.h"
#include "content/DocumentDesk.h"
#include "content/RenderedPreviewPane.h"
#include "document/DocumentError.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "settings/DesktopAppearance.h"
#include "settings/DesktopMotion.h"
#include "settings/PreferencesSettingsBindings.h"
#include "settings/WendlePreferences.h"
#include "shell/DocumentController.h"
#include "shell/InstanceChannel.h"
#include "shell/ScriptedTyping.h"
#include "shell/WendleAppDelegate.h"
#include "window/DocumentWindow.h"
#include "window/ToolbarIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Printed to standard output for --help, and to standard error after the message when the
// arguments are rejected.
const char *const usage
    = "Usage: wendle [OPTION…] [FILE…]\n"
      "Write Markdown on the paper of a typewriter.\n"
      "\n"
      "Opens each FILE in a window of its own; a file that is already open in a\n"
      "running Wendle is brought to the front. Without files, an untitled document\n"
      "opens.\n"
      "\n"
      "  -h, --help                  show this help and exit\n"
      "  -v, --version               show the version and exit\n"
      "      --screenshot OUT FILE   open FILE, save a picture of its window as OUT, exit\n"
      "      --export html|pdf|rtf|odt FILE -o OUT [--dark]\n"
      "                              export FILE without opening a window, exit\n"
      "\n"
      "The toolkit's own options (-geometry, -display, -platform, -style, …) are\n"
      "accepted too.\n";

// The options Qt and its X11 platform take out of the arguments themselves. Qt reads them when
// the application object is made; without a display there is none, so they are known here in
// order not to refuse them, or take their value for a file.
struct ToolkitOption {
    // Spelled without leading dashes.
    const char *name;
    // Whether the next argument is this option's value, unless the value is attached with "=".
    bool takesValue;
};
// Parsing only has to skip these, since the QApplication made later reads them itself from argc
// and argv.
const ToolkitOption toolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"qmljsdebugger", false}, // its value only ever follows "="
    {"reverse", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
};

// The toolkit option `argument` names ("-style", "--style" or "-style=fusion"), if any.
const ToolkitOption *toolkitOption(const QString &argument)
{
    // One or two leading dashes are dropped and anything from "=" on is cut, so "-style",
    // "--style" and "-style=fusion" all become "style" and return the same entry, a pointer into
    // the static table.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.section(QLatin1Char('='), 0, 0);
    for (const ToolkitOption &option : toolkitOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// What the command line asks for; a non-empty error means it is rejected and nothing else in it is
// used. The screenshot field holds the picture path OUT, while its document arrives as the single
// entry in files.
struct Arguments {
    QStringList files;
    QString screenshot;
    bool help = false;
    bool version = false;
    /// The user named a style for the toolkit to draw in.
    bool style = false;
    QString error;
};

// Walks argv from the first real argument; after "--" every argument, even one starting with a
// dash, is a file, and a lone "-" is always a file. The first problem stops the walk with an
// error. "wendle -style fusion a.md" sets style, skips "fusion" as its value and leaves files as
// ["a.md"]; "wendle -display" ends with "-display needs a value".
Arguments parse(int argc, char **argv)
{
    Arguments arguments;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            arguments.help = true;
        } else if (options && (argument == QLatin1String("-v") || argument == QLatin1String("--version"))) {
            arguments.version = true;
        } else if (options && argument == QLatin1String("--screenshot")) {
            if (i + 1 >= argc) {
                arguments.error = QStringLiteral("--screenshot needs a picture file and a document");
                break;
            }
            // Only OUT is taken here; FILE is picked up as an ordinary file argument, so
            // "--screenshot out.png a.md" and "a.md --screenshot out.png" are both accepted.
            arguments.screenshot = QString::fromLocal8Bit(argv[++i]);
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            const ToolkitOption *option = toolkitOption(argument);
            if (!option) {
                arguments.error = QStringLiteral("unknown option %1").arg(argument);
                break;
            }
            arguments.style = arguments.style || QLatin1String(option->name) == QLatin1String("style");
            // The value is consumed by advancing i, so it is never taken for a file; an "=" in the
            // argument means the value is already inside it.
            if (option->takesValue && !argument.contains(QLatin1Char('=')) && ++i >= argc) {
                arguments.error = QStringLiteral("%1 needs a value").arg(argument);
                break;
            }
        } else {
            arguments.files.append(argument);
        }
    }
    // A style set through QT_STYLE_OVERRIDE counts like one named on the command line.
    arguments.style = arguments.style || !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    // Checked after the walk, so the document may come before or after --screenshot; none or two
    // are refused.
    if (!arguments.screenshot.isEmpty() && arguments.files.size() != 1)
        arguments.error = QStringLiteral("--screenshot needs exactly one document");
    return arguments;
}

// Any one of these being set counts as somewhere to show windows; QT_QPA_PLATFORM also covers
// platforms that need neither X11 nor Wayland.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The read end [0] is watched by the event loop and the write end [1] is written by the signal
// handler; both stay -1 until quitCleanlyOnSignals makes the pair.
int signalPipe[2] = {-1, -1};

// Runs as the signal handler, where only async-signal-safe calls belong, so it just writes one
// byte and leaves the real work to the event loop; the result is ignored.
void forwardSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM at logout or shutdown, SIGINT from a terminal: quit as the menu does, so every edit
// is saved first.
void quitCleanlyOnSignals(DocumentController *controller)
{
    // If the pair cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, controller);
    QObject::connect(notifier, &QSocketNotifier::activated, controller, [controller, notifier] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        // Disabling after the first byte keeps further signals during shutdown from calling
        // terminate again.
        notifier->setEnabled(false);
        controller->terminate();
    });
    struct sigaction action { };
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by a signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// Process-wide names, icon and bundled fonts, set once the QApplication exists, plus a preview
// factory that makes a RenderedPreviewPane for document windows.
void setUpApplication(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Wendle"));
    QApplication::setApplicationName(QStringLiteral("Wendle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wendle"));
    QApplication::setApplicationVersion(QStringLiteral(WENDLE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.wendle.Wendle"));
    QApplication::setWindowIcon(ToolbarIcons::application());
    WritingFontLookup::registerBundledFonts();
    DocumentWindow::setPreviewFactory([](QWidget *parent) { return new RenderedPreviewPane(parent); });
    Q_UNUSED(app);
}

// Opens FILE the way a user would see it and saves a picture of the window, touching none of
// the user's drafts, recent files or settings.
int screenshot(const Arguments &arguments, CommandDispatcher &dispatcher)
{
    // The temporary directory holds the settings file and the recent list and is removed when this
    // function returns, so nothing of the run persists; no draft store is passed.
    QTemporaryDir scratch;
    QSettings settings(scratch.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat);
    // Unless a style was named, the picture is drawn in Fusion whatever the desktop's style.
    DesktopAppearance appearance(
        arguments.style ? DesktopAppearance::Style::asStarted : DesktopAppearance::Style::fusion);
    WendlePreferences preferences(&settings, &appearance);
    WendlePreferences::setShared(&preferences);
    preferences.applyAppearance();
    RecentDocuments recents(scratch.filePath(QStringLiteral("recent.json")));
    DocumentController controller(&preferences, nullptr, &recents, dispatcher);
    WendleAppDelegate delegate(&preferences, &controller, dispatcher);
    delegate.makeMainMenu();
    controller.setWindowSetup(
        [&delegate](DocumentWindow *window) { delegate.installMainMenu(window->menuBar()); });
    int failures = 0;
    // Errors are printed and counted instead of shown in a dialog, so a file that fails to open
    // makes the run return 1.
    controller.setErrorPresenter([&failures](const DocumentError &error, QWidget *) {
        std::fprintf(stderr, "wendle: %s\n", error.what());
        ++failures;
    });
    const QList<DocumentWindow *> windows = controller.openFiles(arguments.files);
    if (failures > 0 || windows.isEmpty())
        return 1;
    DocumentWindow *window = windows.first();
    // About 100 milliseconds of event processing in five rounds lets the window lay out and settle
    // before it is grabbed.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // One more revalidation makes the command states match the opened document before the picture
    // is taken.
    dispatcher.revalidate();
    QCoreApplication::processEvents();
    const bool saved = window->grab().save(arguments.screenshot);
    if (!saved)
        std::fprintf(stderr, "wendle: cannot write %s\n", qPrintable(arguments.screenshot));
    window->closeQuietly();
    return saved ? 0 : 1;
}

} // namespace

// Exit status is 2 for rejected arguments, 0 for help, version, no display or a forwarded open,
// and otherwise the screenshot's result or the event loop's status.
int WendleApplication::main(int argc, char **argv)
{
    // Export needs no window and no display; it has its own arguments.
    if (HeadlessExport::isRequested(argc, argv))
        return HeadlessExport::main(argc, argv);

    const Arguments arguments = parse(argc, argv);
    // An error wins over --help and --version, which are only looked at once parsing succeeded.
    if (!arguments.error.isEmpty()) {
        std::fprintf(stderr, "wendle: %s\n%s", qPrintable(arguments.error), usage);
        return 2;
    }
    if (arguments.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (arguments.version) {
        std::printf("wendle %s\n", WENDLE_VERSION);
        return 0;
    }
    // Without a display there is nothing to show, so it exits with status 0 before any
    // QApplication is made.
    if (!hasDisplay()) {
        std::fputs("wendle: no display (DISPLAY and WAYLAND_DISPLAY are unset); nothing to show.\n", stderr);
        return 0;
    }

    PreviewEngine::prepare();
    // Qt takes its own options (-geometry, -style, …) out of the arguments and acts on them.
    QApplication app(argc, argv);
    setUpApplication(app);
    CommandDispatcher &dispatcher = CommandDispatcher::shared();
    // The screenshot runs before the instance channel is touched, so it neither forwards to nor
    // listens for a running instance.
    if (!arguments.screenshot.isEmpty())
        return screenshot(arguments, dispatcher);

    QStringList files;
    // Paths become absolute before forwarding, so a running instance with another working
    // directory opens the same files.
    for (const QString &file : arguments.files)
        files.append(QFileInfo(file).absoluteFilePath());
    InstanceChannel channel;
    const InstanceChannel::Forwarding forwarding = InstanceChannel::forward(files);
    // When a running instance took the files, this process has nothing more to do.
    if (forwarding == InstanceChannel::Forwarding::forwarded)
        return 0;

    DesktopAppearance appearance(
        arguments.style ? DesktopAppearance::Style::asStarted : DesktopAppearance::Style::fusion);
    QSettings settings;
    WendlePreferences preferences(&settings, &appearance);
    WendlePreferences::setShared(&preferences);
    SpellChecker spelling(SpellingLanguages::installed(), PersonalWordList::defaultPath());
    SpellChecker::setShared(&spelling);
    // An empty language preference means the preferred installed dictionary for the system locale;
    // this runs once now and again on every spellingChanged.
    const auto applySpelling = [&preferences, &spelling] {
        spelling.setEnabled(preferences.checksSpelling());
        const QString chosen = preferences.spellingLanguage();
        spelling.setLanguage(
            chosen.isEmpty() ? SpellingLanguages::preferred(spelling.languages(), QLocale()) : chosen);
    };
    applySpelling();
    QObject::connect(&preferences, &WendlePreferences::spellingChanged, &spelling, applySpelling);
    preferences.observeAppearance();
    preferences.applyAppearance();
    DesktopMotion motion;
    motion.watchDesktop();
    DocumentDesk::setDesktopMotion(&motion);
    // Every window's keys sound through the one sampler of the process.
    RapworthAudio &keySounds = RapworthAudio::shared();
    // Every window's key sounds go through this one shared player.
    DocumentDesk::setKeySoundPlayer([&keySounds](const InkKeyEvent &event, TypewriterSound set,
                                        double volume) { keySounds.play(event, set, volume); });
    QObject::connect(
        &preferences, &WendlePreferences::keySoundsStopRequested, &keySounds, &RapworthAudio::stopAll);
    QObject::connect(
        &preferences, &WendlePreferences::soundPreviewRequested, &keySounds, &RapworthAudio::preview);
    QObject::connect(
        &preferences, &WendlePreferences::soundPreviewStopRequested, &keySounds, &RapworthAudio::stopPreview);
    WendleAppDelegate::setSettingsViewFactory(&PreferencesSettingsBindings::makeSettingsView);

    // Unlike the screenshot run, a draft store is used and the recents are the persistent ones.
    const DraftStore drafts;
    RecentDocuments recents;
    DocumentController controller(&preferences, &drafts, &recents, dispatcher);
    WendleAppDelegate delegate(&preferences, &controller, dispatcher);
    delegate.makeMainMenu();
    controller.setWindowSetup(
        [&delegate](DocumentWindow *window) { delegate.installMainMenu(window->menuBar()); });

    // Only a process that found no instance listens; if listening fails, or forwarding had any
    // other outcome, this process takes no open requests from later launches.
    if (forwarding == InstanceChannel::Forwarding::noInstance && channel.listen()) {
        QObject::connect(
            &channel, &InstanceChannel::openRequested, &controller, [&controller](const QStringList &paths) {
                // An empty request opens an untitled document; otherwise the paths open, and
                // missing ones are created.
                if (paths.isEmpty())
                    controller.newDocument();
                else
                    controller.openFiles(paths, DocumentController::MissingFiles::create);
            });
    }
    // Installed once the controller exists, since a caught signal calls its terminate.
    quitCleanlyOnSignals(&controller);
    // Logging out: the session may end the process without a quit; save everything first.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &controller, [&controller](QSessionManager &) {
            // Each open document is autosaved, in case the session ends the process without a
            // quit.
            for (DocumentWindow *window : controller.windows())
                window->document()->autosave();
        });
    // Key sounds stop as soon as Wendle is no longer the application being typed into.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &preferences,
        [&preferences](Qt::ApplicationState state) {
            // Any state other than active, such as inactive or hidden, stops the key sounds.
            if (state != Qt::ApplicationActive)
                Q_EMIT preferences.keySoundsStopRequested();
        });
    // A normal quit also autosaves each open document while the controller's windows still exist.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, [&controller] {
        for (DocumentWindow *window : controller.windows())
            window->document()->autosave();
    });

    // Starts with the absolute paths from the command line.
    controller.launch(files);
    // A fresh sound stream plays its first sound about a second late: open it as the first
    // window shows, not with the first key.
    if (preferences.writing().soundEnabled && preferences.writing().soundVolume > 0)
        QTimer::singleShot(0, &keySounds,
            [&keySounds, &preferences] { keySounds.warmUp(preferences.writing().typewriterSound); });

    // Declared last so it is destroyed first, before the controller it points to; the zero-delay
    // timer fires only once the event loop runs, after launch has set up the windows.
    std::unique_ptr<ScriptedTyping> typing;
    if (ScriptedTyping::isRequested()) {
        typing = std::make_unique<ScriptedTyping>(&controller);
        QTimer::singleShot(0, typing.get(), [&typing] { typing->announceReady(); });
    }
    // Runs until the application quits; its status becomes the exit status once the signal pipe's
    // read end is closed.
    const int status = app.exec();
    ::close(signalPipe[0]);
    return status;
}
