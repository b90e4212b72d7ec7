// Wendle's entry point.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void registerFonts()
{
    for (const char *face : {"Regular", "Italic", "Bold", "BoldItalic"})
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/fonts/IBMPlexMono-%1.ttf").arg(QLatin1String(face)));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/SpecialElite-Regular.ttf"));
}

} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay()) {
        std::fputs("wendle: no display (DISPLAY and WAYLAND_DISPLAY are unset); nothing to show.\n", stderr);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wendle"));
    QApplication::setApplicationName(QStringLiteral("Wendle"));
    registerFonts();

    QStringList args = QCoreApplication::arguments().mid(1);
    QString screenshot;
    if (args.size() >= 2 && args.first() == QLatin1String("--screenshot")) {
        screenshot = args.at(1);
        args = args.mid(2);
    }
    QFile welcome(args.isEmpty() ? QStringLiteral(":/Welcome.md") : args.first());
    if (!welcome.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "wendle: cannot open %s: %s\n", qPrintable(welcome.fileName()),
            qPrintable(welcome.errorString()));
        return 1;
    }

    QMainWindow window;
    auto *editor = new QTextEdit(&window);
    editor->setAcceptRichText(false);
    editor->setFont(QFont(QStringLiteral("IBM Plex Mono"), 13));
    editor->setPlainText(QString::fromUtf8(welcome.readAll()));
    window.setCentralWidget(editor);
    window.setWindowTitle(QStringLiteral("Welcome — Wendle"));
    window.resize(900, 700);
    window.show();
    if (!screenshot.isEmpty()) {
        QCoreApplication::processEvents();
        return window.grab().save(screenshot) ? 0 : 1;
    }
    return app.exec();
}
