/*
 * Lets a driving process work the application through stdin when WENDLE_SCRIPTED_TYPING is 1.
 * Input is read as newline-ended commands, and each gets a reply line on stdout. "type" and
 * "enter" send synthetic key events to the focused widget, "list" reports every window's document
 * as JSON, and "quit" terminates the application. Any other line is simply acknowledged with
 * "done".
 */
#include "shell/ScriptedTyping.h"

#include "content/EditorHost.h"
#include "document/MarkdownDocument.h"
#include "shell/DocumentController.h"
#include "window/DocumentWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTextEdit>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <unistd.h>

bool ScriptedTyping::isRequested()
{
    return qEnvironmentVariable("WENDLE_SCRIPTED_TYPING") == QLatin1String("1");
}

ScriptedTyping::ScriptedTyping(DocumentController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ScriptedTyping::readLines);
}

void ScriptedTyping::announceReady()
{
    // Written once so the driver knows commands will now be read.
    reply("ready");
}

void ScriptedTyping::reply(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    // Flushing after each reply lets a reader on a pipe see the line at once.
    std::fflush(stdout);
}

void ScriptedTyping::readLines()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At end of input or on a read error the notifier is disabled, so no more reads are attempted.
    if (count <= 0) {
        m_notifier->setEnabled(false);
        return;
    }
    // Incomplete lines wait in m_pending. Example: reading "type a\nent" runs "type a" and keeps
    // "ent" until its newline arrives.
    m_pending.append(buffer, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        run(line);
    }
}

void ScriptedTyping::run(const QByteArray &line)
{
    if (line.startsWith("type ")) {
        // "type hello" types "hello"; mid(5) drops the "type " prefix.
        typeText(QString::fromUtf8(line.mid(5)));
    } else if (line == "enter") {
        typeText(QStringLiteral("\n"));
    } else if (line == "list") {
        for (DocumentWindow *window : m_controller->windows()) {
            const MarkdownDocument *document = window->document();
            nlohmann::json entry;
            entry["name"] = document->displayName().toStdString();
            entry["path"] = document->filePath().toStdString();
            entry["text"] = document->text().toStdString();
            // Each window gets one "document" line, followed by a single "done list".
            reply("document " + QByteArray::fromStdString(entry.dump()));
        }
    } else if (line == "quit") {
        // The reply goes out before terminate ends the event loop, and the early return keeps it
        // from being sent twice.
        reply("done " + line);
        m_controller->terminate();
        return;
    }
    reply("done " + line);
}

void ScriptedTyping::typeText(const QString &text)
{
    // Without a focused widget, the last window's text view is used; with no windows, nothing is
    // typed.
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        const QList<DocumentWindow *> windows = m_controller->windows();
        if (windows.isEmpty())
            return;
        target = windows.last()->editor()->textView();
    }
    for (const QChar character : text) {
        const bool newline = character == QLatin1Char('\n');
        // For letters and digits, the uppercase code matches Qt's key code: 'b' gives Qt::Key_B
        // with the text "b". Other characters, such as '!', get key 0 and carry only their text. A
        // newline becomes Return with the text "\r".
        const int key
            = newline ? Qt::Key_Return : (character.isLetterOrNumber() ? character.toUpper().unicode() : 0);
        const QString keyText = newline ? QStringLiteral("\r") : QString(character);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        // sendEvent delivers each key synchronously, press before release.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}
