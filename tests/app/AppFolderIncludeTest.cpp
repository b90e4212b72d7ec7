// The application's folders form one-way layers: a folder includes only the folders listed for it
// here, so the includes of src/app cannot close a circle again. docs/architecture.md draws the
// same table.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString appDir = QStringLiteral(WENDLE_SOURCE_DIR "/src/app");

/// Which folders each folder may include besides itself.
QHash<QString, QSet<QString>> allowedIncludes()
{
    const QSet<QString> ground {"support", "settings", "commands"};
    const QSet<QString> belowFeatures = ground + QSet<QString> {"document"};
    const QSet<QString> belowWindow = belowFeatures + QSet<QString> {"content", "outline", "find"};
    return {
        {"support", {}},
        {"settings", {}},
        {"commands", {}},
        {"document", ground},
        {"content", belowFeatures},
        {"outline", belowFeatures},
        {"find", belowFeatures},
        {"window", belowWindow},
        {"shell", belowWindow + QSet<QString> {"window"}},
    };
}

} // namespace

TEST(AppFolders, everyFolderIncludesOnlyTheFoldersBelowIt)
{
    const auto allowed = allowedIncludes();
    const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/[^"]+")"), QRegularExpression::MultilineOption);

    QStringList faults;
    int crossFolderIncludes = 0;
    QDirIterator files(appDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(appDir).relativeFilePath(files.next());
        const QString folder = relative.section(u'/', 0, 0);
        if (!relative.contains(u'/')) {
            if (relative != QLatin1String("main.cpp"))
                faults << relative + " lies outside every feature folder";
            continue;
        }
        if (!allowed.contains(folder)) {
            faults << relative + " is in a folder the layer table does not know";
            continue;
        }
        QFile file(files.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            const QString target = found.captured(1);
            if (target == folder || !allowed.contains(target))
                continue; // the folder itself, private/ or another layer's path
            ++crossFolderIncludes;
            if (!allowed[folder].contains(target))
                faults << relative + ": " + found.captured(0).trimmed();
        }
    }

    // Guards against a scan that silently reads nothing.
    EXPECT_GT(crossFolderIncludes, 50);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
