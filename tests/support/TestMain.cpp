// Shared entry point of every test program: a private, throw-away environment (offscreen
// platform, temporary XDG folders, only the fonts scripts/setup installs) so tests never touch
// the user's settings or display and lay text out alike on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failLoudly(const QString &message)
{
    std::fprintf(stderr, "test environment: %s\n", qPrintable(message));
    std::exit(2);
}

// The standard output of a shell command, or a loud failure when it fails.
QString outputOf(const QString &command)
{
    FILE *pipe = popen(command.toLocal8Bit().constData(), "r");
    if (!pipe)
        failLoudly(QStringLiteral("cannot run %1").arg(command));
    QByteArray output;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, qsizetype(read));
    if (pclose(pipe) != 0)
        failLoudly(QStringLiteral("%1 failed").arg(command));
    return QString::fromLocal8Bit(output);
}

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Lets fontconfig see only the font files of the packages scripts/setup installs: a machine with
// more fonts would otherwise fall back to, and pass with, fonts a fresh machine lacks. Folders
// are listed in the order the system configuration scans them, so a family installed in several
// formats resolves to the same file as it does outside the tests.
QSet<QString> confineFonts(const QString &home)
{
    const QString setup = QStringLiteral(WENDLE_SOURCE_DIR "/scripts/setup");
    const QStringList files = outputOf(QStringLiteral("bash '%1' --font-files").arg(setup))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (files.isEmpty())
        failLoudly(QStringLiteral("scripts/setup --font-files lists no fonts"));
    QStringList folders;
    QString accepted;
    for (const QString &file : files) {
        if (!QFileInfo::exists(file))
            failLoudly(QStringLiteral("%1 of a font package in scripts/setup is missing; run scripts/setup")
                           .arg(file));
        folders.append(QFileInfo(file).absolutePath());
        accepted += QStringLiteral("<glob>%1</glob>").arg(xmlEscaped(file));
    }
    folders.sort();
    folders.removeDuplicates();
    QString dirs;
    for (const QString &folder : folders)
        dirs += QStringLiteral("<dir>%1</dir>").arg(xmlEscaped(folder));

    // The system's rules for rendering and aliases stay; its folders and the user's do not. The
    // system's caches serve the same folders; fontconfig writes only to the first, private one.
    const QString config = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>%1"
        "<cachedir>%2</cachedir><cachedir>/var/cache/fontconfig</cachedir>"
        "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
        "<selectfont><acceptfont>%3</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont>"
        "</fontconfig>\n")
                               .arg(dirs, xmlEscaped(home + QStringLiteral("/fontconfig-cache")), accepted);
    const QString path = home + QStringLiteral("/fonts.conf");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(config.toUtf8()) < 0 || !out.flush())
        failLoudly(QStringLiteral("cannot write %1").arg(path));
    out.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    qunsetenv("FONTCONFIG_PATH");
    qunsetenv("FONTCONFIG_SYSROOT");
    return QSet<QString>(files.cbegin(), files.cend());
}

// Fails the run when fontconfig or Qt offer a font that is not among the allowed files (or
// bundled with the application): a test would quietly depend on it.
void checkConfinedFonts(const QSet<QString> &allowed)
{
    QSet<QString> families;
    const QStringList seen = outputOf(QStringLiteral("fc-list --format '%{file}\\t%{family}\\n'"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &entry : seen) {
        const QString file = entry.section(QLatin1Char('\t'), 0, 0);
        if (!allowed.contains(file))
            failLoudly(QStringLiteral("fontconfig offers %1, which no font package in scripts/setup installs")
                           .arg(file));
        for (const QString &family : entry.section(QLatin1Char('\t'), 1).split(QLatin1Char(',')))
            families.insert(family.trimmed());
    }
    // Qt names fontconfig's generic families as families of their own.
    families.unite({QStringLiteral("Monospace"), QStringLiteral("Sans Serif"), QStringLiteral("Serif")});
    for (QString family : QFontDatabase::families()) {
        // Qt tells one family from several foundries apart as "Family [Foundry]".
        if (family.endsWith(QLatin1Char(']')))
            family.truncate(family.lastIndexOf(QStringLiteral(" [")));
        if (!families.contains(family) && !QFontDatabase::isPrivateFamily(family))
            failLoudly(QStringLiteral(
                "Qt offers the font family %1, which no font package in scripts/setup installs")
                           .arg(family));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    const QSet<QString> fonts = confineFonts(home.path());

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Wendle"));
    QCoreApplication::setApplicationName(QStringLiteral("WendleTests"));
    checkConfinedFonts(fonts);
    return RUN_ALL_TESTS();
}
