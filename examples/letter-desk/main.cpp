// letter-desk [FOLDER]: a letter library in letter mode on the desk.

#include "LetterDeskWindow.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wendle"));
    QApplication::setApplicationName(QStringLiteral("letter-desk"));
    const QStringList arguments = QApplication::arguments();
    // A folder named here wins; otherwise the one last chosen in Settings, else the default.
    const QString chosen = QSettings().value(LetterDeskWindow::libraryFolderKey).toString();
    const QString folder = arguments.size() > 1 ? QDir(arguments.at(1)).absolutePath()
        : !chosen.isEmpty()                     ? chosen
                            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                  .filePath(QStringLiteral("Wendle/Letters"));
    try {
        LetterDeskWindow window(folder);
        window.resize(1280, 820);
        window.show();
        const int code = QApplication::exec();
        window.saveNow();
        return code;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "letter-desk: %s: %s\n", qPrintable(folder), error.what());
        return 1;
    }
}
