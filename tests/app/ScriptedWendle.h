// The real program under test: its own home, settings, data and runtime folders (a `Session`),
// started with scripted typing and driven line by line (`Wendle`).
#pragma once

#include "AppTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <csignal>
#include <string_view>

// Its temporary home holds every folder the started program is pointed at.
struct Session {
    QTemporaryDir home;
    /// Keeps the test's own runtime folder, where a throw-away sound server listens.
    bool sharesRuntime = false;

    QString path(const QString &name) const { return home.filePath(name); }
    // Lies under "data", the folder environment() gives as XDG_DATA_HOME.
    QString draftFolder() const { return path(QStringLiteral("data/Wendle/Autosave")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("WENDLE_SCRIPTED_TYPING"), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            // A shared runtime keeps the XDG_RUNTIME_DIR inherited from the test's own
            // environment.
            if (sharesRuntime && name == std::string_view("XDG_RUNTIME_DIR"))
                continue;
            // Drops "XDG_", keeps the text before the next underscore and lowercases it:
            // XDG_CONFIG_HOME becomes "config", XDG_RUNTIME_DIR becomes "runtime".
            const QString folder
                = path(QString::fromLatin1(name).mid(4).section(QLatin1Char('_'), 0, 0).toLower());
            QDir().mkpath(folder);
            // Owner-only access, as an XDG runtime folder is expected to have.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
        return environment;
    }
    QStringList drafts() const
    {
        QStringList texts;
        const QDir folder(draftFolder());
        // Files that are not JSON, or lack a string "text" field, are skipped without error.
        for (const QString &name : folder.entryList(QDir::Files)) {
            try {
                const auto json = nlohmann::json::parse(readBytes(folder.filePath(name)).toStdString());
                texts.append(QString::fromStdString(json.at("text").get<std::string>()));
            } catch (const nlohmann::json::exception &) {
            }
        }
        return texts;
    }
};

// The state letter of /proc/PID/stat ('R', 'S', 'Z', …), or 0 when the process is gone.
inline char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name in parentheses may hold spaces or ')', so the state is read two characters
    // after the last ')': "12 (wendle) S …" gives 'S'.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

struct Document {
    QString name;
    QString path;
    QString text;
};

class Wendle {
public:
    // Starts the program at once; callers wait on started() before sending commands.
    Wendle(const Session &session, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(session.environment());
        m_process.setProgram(QStringLiteral(WENDLE_BIN_DIR "/wendle"));
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~Wendle()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // True only once the process has started and printed a "ready" line.
    bool started() { return m_process.waitForStarted(5000) && waitForLine("ready"); }
    bool run(const QByteArray &command)
    {
        m_process.write(command + '\n');
        // The program echoes "done <command>" when finished; lines printed before it stay in
        // m_lines.
        return waitForLine("done " + command);
    }
    QList<Document> documents()
    {
        // Clearing first leaves only this command's output to parse. Each "document " line carries
        // a JSON object after its 9-character prefix, and a malformed one throws.
        m_lines.clear();
        if (!run("list"))
            return {};
        QList<Document> documents;
        for (const QByteArray &line : std::as_const(m_lines)) {
            if (!line.startsWith("document "))
                continue;
            const auto json = nlohmann::json::parse(line.mid(9).toStdString());
            documents.append({QString::fromStdString(json.at("name").get<std::string>()),
                QString::fromStdString(json.at("path").get<std::string>()),
                QString::fromStdString(json.at("text").get<std::string>())});
        }
        return documents;
    }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    /// Kills the process and leaves it unreaped, as a crash looks until its parent waits.
    bool killLeavingAZombie()
    {
        // Polls /proc up to 2500 times, 2 ms apart (about 5 s), until the state letter is 'Z'.
        const pid_t pid = pid_t(m_process.processId());
        ::kill(pid, SIGKILL);
        // No event loop here: it would let QProcess reap the child.
        for (int tries = 0; tries < 2500 && processState(pid) != 'Z'; ++tries)
            QThread::msleep(2);
        return processState(pid) == 'Z';
    }
    bool quit()
    {
        m_process.write("quit\n");
        // Succeeds only if the program exits within 10 s, normally and with code 0.
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    QProcess &process() { return m_process; }

private:
    // Keeps each complete line, newline removed, in m_lines. It gives up after 15 s or once the
    // process has stopped.
    bool waitForLine(const QByteArray &wanted)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                QByteArray line = m_process.readLine();
                if (line.endsWith('\n'))
                    line.chop(1);
                m_lines.append(line);
                if (line == wanted)
                    return true;
            }
            // Checked after draining, so lines written just before exit are still seen.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    QProcess m_process;
    QList<QByteArray> m_lines;
};
