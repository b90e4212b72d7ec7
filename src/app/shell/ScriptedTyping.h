#pragma once

#include <QObject>

class DocumentController;
class QSocketNotifier;

/// Types what arrives on standard input into the focused editor, one line at a time, with real
/// key events, and answers on standard output. Only switched on by the environment variable
/// WENDLE_SCRIPTED_TYPING=1, so that tests can drive a running program (and kill it mid-typing)
/// the way a person at the keyboard would.
///
/// Lines: "type TEXT" types TEXT; "enter" presses Return; "list" answers one line
/// "document {name, path, text}" per open window; "quit" quits as the menu does. Every line is
/// answered with "done LINE" once carried out.
class ScriptedTyping : public QObject {
    Q_OBJECT
public:
    static bool isRequested();

    explicit ScriptedTyping(DocumentController *controller, QObject *parent = nullptr);
    /// Tells the driver that windows are up and typing can start.
    void announceReady();

private:
    void readLines();
    void run(const QByteArray &line);
    void typeText(const QString &text);
    void reply(const QByteArray &text);

    DocumentController *m_controller;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};
