// The real program, run as a user would run it: started, typed into, killed or quit, started
// again. Each test gets its own home, settings, data and runtime folders.
#include <gtest/gtest.h>

#include "ScriptedWendle.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <csignal>

// Types a phrase, waits until the draft store holds exactly that text, types more, and kills the
// process mid-burst. The relaunch must show whatever the store held at the kill.
TEST(WendleProcess, untitledTextTypedBeforeAKillComesBackAtTheNextLaunch)
{
    // One Session serves both launches, so the second reads the drafts the first left behind.
    Session session;
    QStringList draftsAtKill;
    {
        // The scope ends, destroying the killed instance, before the second launch starts.
        Wendle wendle(session);
        // If the launch fails, the process's standard error is printed to show why.
        ASSERT_TRUE(wendle.started()) << wendle.process().readAllStandardError().constData();
        ASSERT_TRUE(wendle.run("type Dear diary, today I"));
        // Once typing pauses the draft is written...
        ASSERT_TRUE(waitUntil(
            [&] { return session.drafts() == QStringList {QStringLiteral("Dear diary, today I")}; }, 10000));
        // ...and the process dies in the middle of the next burst.
        ASSERT_TRUE(wendle.run("type  wrote a test"));
        // This snapshot is taken before the kill. The second burst may or may not have reached the
        // draft, so only the first phrase is checked, and the relaunch must match the snapshot
        // exactly.
        draftsAtKill = session.drafts();
        wendle.killHard();
    }
    ASSERT_EQ(draftsAtKill.size(), 1);
    ASSERT_TRUE(draftsAtKill.first().startsWith(QStringLiteral("Dear diary, today I")));

    Wendle again(session);
    ASSERT_TRUE(again.started());
    const QList<Document> documents = again.documents();
    ASSERT_EQ(documents.size(), 1); // the recovered text, and no empty document beside it
    EXPECT_EQ(documents.first().text, draftsAtKill.first());
    // The recovered text stays untitled, with no file path.
    EXPECT_TRUE(documents.first().path.isEmpty());

    // Quitting keeps it for the next launch, without asking.
    ASSERT_TRUE(again.quit());
    // The drafts are compared with the snapshot rather than a literal, since how much of the
    // second burst it holds varies.
    EXPECT_EQ(session.drafts(), draftsAtKill);
}

// The killed process is left unreaped and may still exist as a zombie when the next one starts.
// Its draft must still be shown at once.
TEST(WendleProcess, aDraftIsOfferedAtOnceByALaunchRightAfterACrash)
{
    Session session;
    Wendle crashed(session);
    ASSERT_TRUE(crashed.started());
    ASSERT_TRUE(crashed.run("type Lost? Not at all."));
    // The draft must be on disk before the kill, or there would be nothing to recover.
    ASSERT_TRUE(waitUntil(
        [&] { return session.drafts() == QStringList {QStringLiteral("Lost? Not at all.")}; }, 10000));
    // Relaunched before anyone reaps the dead process.
    ASSERT_TRUE(crashed.killLeavingAZombie());

    Wendle again(session);
    ASSERT_TRUE(again.started());
    const QList<Document> documents = again.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().text, QStringLiteral("Lost? Not at all."));
    ASSERT_TRUE(again.quit());
}

// The file starts with a UTF-8 byte order mark and uses CRLF line endings; saves must keep both.
TEST(WendleProcess, editsToAFileAreInTheFileWhenTheProcessIsKilledOrQuits)
{
    Session session;
    const QString path = session.path(QStringLiteral("notes.md"));
    const QByteArray original("\xEF\xBB\xBF# Notes\r\nfirst line\r\n");
    writeBytes(path, original);
    {
        Wendle wendle(session, {path});
        ASSERT_TRUE(wendle.started());
        ASSERT_TRUE(wendle.run("type Typed. "));
        // Waits for the autosave and then kills, so the file itself must already hold the typed
        // text.
        ASSERT_TRUE(waitUntil(
            [&] { return readBytes(path) == QByteArray("\xEF\xBB\xBF# Notes\r\nfirst line\r\nTyped. "); },
            10000))
            << readBytes(path).constData();
        wendle.killHard();
    }
    EXPECT_TRUE(session.drafts().isEmpty()); // the file took the text; nothing else to recover

    Wendle again(session, {path});
    ASSERT_TRUE(again.started());
    const QList<Document> documents = again.documents();
    ASSERT_EQ(documents.size(), 1);
    // The editor's text keeps the CRLF endings but not the leading byte order mark.
    EXPECT_EQ(documents.first().text, QStringLiteral("# Notes\r\nfirst line\r\nTyped. "));
    EXPECT_EQ(documents.first().name, QStringLiteral("notes.md"));
    // Typing and quitting at once still saves: quitting does not wait for a pause.
    ASSERT_TRUE(again.run("type More. "));
    ASSERT_TRUE(again.quit());
    // Both the byte order mark and the CRLF endings are written back on quit.
    EXPECT_EQ(readBytes(path), QByteArray("\xEF\xBB\xBF# Notes\r\nfirst line\r\nTyped. More. "));
}

// Another program renames the open file. Later saves must go to the new name, the document must
// report the new path and name, and the old path must not reappear.
TEST(WendleProcess, aFileRenamedByAnotherProgramIsFollowedAndItsOldNameNotRecreated)
{
    Session session;
    const QString path = session.path(QStringLiteral("draft.md"));
    const QString renamed = session.path(QStringLiteral("final.md"));
    writeBytes(path, "Start.");
    Wendle wendle(session, {path});
    ASSERT_TRUE(wendle.started());
    ASSERT_TRUE(wendle.run("type  One."));
    ASSERT_TRUE(waitUntil([&] { return readBytes(path) == "Start. One."; }, 10000));

    // Renames with the system call directly, as an outside program would, not through the
    // application.
    ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(renamed).constData()), 0);
    ASSERT_TRUE(wendle.run("type  Two."));
    // The next save lands in the renamed file and holds all the earlier text.
    ASSERT_TRUE(waitUntil([&] { return readBytes(renamed) == "Start. One. Two."; }, 10000))
        << readBytes(renamed).constData();
    const QList<Document> documents = wendle.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().path, renamed);
    EXPECT_EQ(documents.first().name, QStringLiteral("final.md"));

    ASSERT_TRUE(wendle.run("type  Three."));
    ASSERT_TRUE(wendle.quit());
    EXPECT_EQ(readBytes(renamed), "Start. One. Two. Three.");
    // Neither a later save nor quitting recreates the old name.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(session.drafts().isEmpty());
}

TEST(WendleProcess, aPathThatDoesNotExistYetOpensEmptyAndTheFirstSaveCreatesIt)
{
    Session session;
    const QString path = session.path(QStringLiteral("new-notes.md"));
    Wendle wendle(session, {path});
    ASSERT_TRUE(wendle.started()) << wendle.process().readAllStandardError().constData();
    QList<Document> documents = wendle.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().path, path);
    EXPECT_EQ(documents.first().name, QStringLiteral("new-notes.md"));
    EXPECT_TRUE(documents.first().text.isEmpty());
    EXPECT_FALSE(QFile::exists(path)); // nothing typed, nothing written

    ASSERT_TRUE(wendle.run("type Fresh."));
    // The first save creates the file, holding only the typed text.
    ASSERT_TRUE(waitUntil([&] { return readBytes(path) == "Fresh."; }, 10000)) << readBytes(path).constData();
    ASSERT_TRUE(wendle.quit());
    // A document backed by a file leaves no draft behind.
    EXPECT_TRUE(session.drafts().isEmpty());
}

// SIGTERM arrives right after typing. The process must exit normally, and the file must already
// contain the last keystrokes.
TEST(WendleProcess, aLogoutOrKillCommandSavesTheLastKeystrokesFirst)
{
    Session session;
    const QString path = session.path(QStringLiteral("notes.md"));
    writeBytes(path, "notes");
    Wendle wendle(session, {path});
    ASSERT_TRUE(wendle.started());
    ASSERT_TRUE(wendle.run("type  just now"));
    ::kill(pid_t(wendle.process().processId()), SIGTERM); // long before typing would count as paused
    ASSERT_TRUE(wendle.process().waitForFinished(10000));
    // NormalExit means the process handled SIGTERM and exited itself, rather than being ended by
    // the signal.
    EXPECT_EQ(wendle.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(readBytes(path), "notes just now");
}

// Further launches in the same session exit with 0 after passing their files to the running
// instance. A file already open is not opened again, so the first instance ends with a and b, once
// each, in that order.
TEST(WendleProcess, aSecondLaunchHandsItsFilesToTheFirst)
{
    Session session;
    const QString a = session.path(QStringLiteral("a.md"));
    const QString b = session.path(QStringLiteral("b.md"));
    writeBytes(a, "A");
    writeBytes(b, "B");
    Wendle first(session, {a});
    ASSERT_TRUE(first.started());

    for (const QStringList &arguments : {QStringList {b}, QStringList {a, b}}) {
        QProcess second;
        // Uses the session's environment, the same one the first instance runs in.
        second.setProcessEnvironment(session.environment());
        second.start(QStringLiteral(WENDLE_BIN_DIR "/wendle"), arguments);
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitCode(), 0);
    }
    QStringList paths;
    for (const Document &document : first.documents())
        paths.append(document.path);
    EXPECT_EQ(paths, (QStringList {a, b})); // each file once
    ASSERT_TRUE(first.quit());
}

// With no display variables set, the program must still answer --help and --version and exit, and
// an unknown option exits with 2. Output is matched by prefix, so an empty expected string checks
// only the exit code.
TEST(WendleProcess, answersHelpAndVersionWithoutADisplayAndRefusesUnknownOptions)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed, none of the cases has a display to use.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Each case pairs arguments with the expected exit code and the start of standard output. A
    // toolkit option missing its value, like a lone -geometry, is refused with 2, as an unknown
    // option is.
    const struct {
        QStringList arguments;
        int exitCode;
        const char *output;
    } cases[] = {
        {{QStringLiteral("--version")}, 0, "wendle 0.1.0\n"},
        {{QStringLiteral("--help")}, 0, "Usage: wendle [OPTION…] [FILE…]"},
        {{QStringLiteral("--frobnicate")}, 2, ""},
        {{QStringLiteral("notes.md")}, 0, ""},
        // The toolkit's own options, with their values, are not ours to refuse.
        {{QStringLiteral("-geometry"), QStringLiteral("1400x900+0+0"), QStringLiteral("--version")}, 0,
            "wendle 0.1.0\n"},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-display"),
             QStringLiteral(":0"), QStringLiteral("-reverse"), QStringLiteral("notes.md")},
            0, ""},
        {{QStringLiteral("-style=fusion"), QStringLiteral("--help")}, 0, "Usage: wendle"},
        {{QStringLiteral("-geometry")}, 2, ""},
    };
    for (const auto &c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(WENDLE_BIN_DIR "/wendle"), c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        // The arguments are printed with any failure.
        EXPECT_EQ(process.exitCode(), c.exitCode) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.output))
            << qPrintable(c.arguments.join(' '));
    }
}

// Toolkit options come before the program's own --screenshot and file arguments; the run must
// still take the screenshot and exit with 0.
TEST(WendleProcess, theToolkitTakesItsOwnOptionsBeforeOursAreRead)
{
    Session session;
    const QString document = session.path(QStringLiteral("notes.md"));
    writeBytes(document, "# Notes\n");
    const QString picture = session.path(QStringLiteral("window.png"));
    QString program = QStringLiteral(WENDLE_BIN_DIR "/wendle");
    QStringList arguments {QStringLiteral("-geometry"), QStringLiteral("1100x700+0+0"),
        QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--screenshot"), picture,
        document};
    QProcessEnvironment environment = session.environment();
    // Only the X11 platform places windows by -geometry; on the offscreen one it is merely accepted.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfb.isEmpty()) {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Under xvfb-run, -a picks a free display number and -s passes the server a 1400x900
        // screen at 24 bits, followed by the program and its arguments.
        arguments = QStringList {QStringLiteral("-a"), QStringLiteral("-s"),
                        QStringLiteral("-screen 0 1400x900x24"), program}
            + arguments;
        program = xvfb;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The longer wait allows time for starting an X server.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // The size check needs a real X server; on the offscreen platform, only a readable image is
    // required.
    if (!xvfb.isEmpty()) {
        EXPECT_EQ(image.size(), QSize(1100, 700)) << "the window took -geometry";
    }
}

// Takes one screenshot with the default style and one with -style windows. The same size with
// different pixels shows that the option reached the widgets.
TEST(WendleProcess, aStyleChosenOnTheCommandLineIsTheOneUsed)
{
    Session session;
    const QString document = session.path(QStringLiteral("notes.md"));
    writeBytes(document, "# Notes\n");
    const auto picture = [&](const QStringList &options) {
        // Joining the options into the file name keeps the two screenshots apart, for example
        // window-.png and window--stylewindows.png.
        const QString path = session.path(QStringLiteral("window-%1.png").arg(options.join(QString())));
        QProcess process;
        process.setProcessEnvironment(session.environment());
        process.start(QStringLiteral(WENDLE_BIN_DIR "/wendle"),
            options + QStringList {QStringLiteral("--screenshot"), path, document});
        // The wait's result is not checked; a failed run shows up below as a null or mismatched
        // image.
        process.waitForFinished(30000);
        return QImage(path);
    };
    const QImage fusion = picture({});
    const QImage windows = picture({QStringLiteral("-style"), QStringLiteral("windows")});
    ASSERT_FALSE(fusion.isNull());
    ASSERT_EQ(windows.size(), fusion.size());
    EXPECT_NE(windows, fusion) << "the toolbar and menus are drawn in the style asked for";
}
