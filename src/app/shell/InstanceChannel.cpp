/*
 * Passes file paths between launches over a per-user local socket, using one line each way. The
 * client writes a JSON array of path strings ending in a newline and then waits for "ok\n" or
 * "error\n". The server reads one line per connection, replies, disconnects and only then emits
 * openRequested. Each blocking wait in forward uses the same three-second limit.
 */
#include "shell/InstanceChannel.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace {

const int timeoutMs = 3000;

// Example: {"/a.md"} becomes the bytes ["/a.md"] followed by a newline. The JSON dump escapes
// newlines inside strings, so the only raw newline is the terminator.
QByteArray encode(const QStringList &paths)
{
    nlohmann::json json = nlohmann::json::array();
    for (const QString &path : paths)
        json.push_back(path.toStdString());
    return QByteArray::fromStdString(json.dump()) + '\n';
}

// Parse errors and non-arrays give nullopt. Entries that are not strings are skipped, so ["/a.md",
// 3] gives {"/a.md"}. An empty array gives an empty list, which is still a valid request.
std::optional<QStringList> decode(const QByteArray &line)
{
    try {
        const nlohmann::json json = nlohmann::json::parse(line.toStdString());
        if (!json.is_array())
            return std::nullopt;
        QStringList paths;
        for (const auto &entry : json) {
            if (entry.is_string())
                paths.append(QString::fromStdString(entry.get<std::string>()));
        }
        return paths;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
    // Restricts the socket to the user who created it.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            // Each accepted socket deletes itself once the client disconnects.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // readyRead can arrive with only part of a line; the handler waits until the whole
                // line is there.
                if (!socket->canReadLine())
                    return;
                const std::optional<QStringList> paths = decode(socket->readLine());
                socket->write(paths ? "ok\n" : "error\n");
                socket->flush();
                socket->disconnectFromServer();
                // The signal is emitted after the reply, so the client is not kept waiting while
                // the files open.
                if (paths)
                    Q_EMIT openRequested(*paths);
            });
        }
    });
}

QString InstanceChannel::defaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The runtime location can be empty; the temporary folder is used then. The user id in the
    // name keeps users' sockets apart.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/wendle-%1.socket").arg(::getuid());
}

InstanceChannel::Forwarding InstanceChannel::forward(const QStringList &paths, const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        // Not found or refused means no one is listening, which includes a stale socket file. Any
        // other error, or a timeout, counts as unresponsive.
        const bool nobody = socket.error() == QLocalSocket::ServerNotFoundError
            || socket.error() == QLocalSocket::ConnectionRefusedError;
        return nobody ? Forwarding::noInstance : Forwarding::unresponsive;
    }
    socket.write(encode(paths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Forwarding::unresponsive;
    // Several reads may be needed before a full reply line arrives.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return Forwarding::unresponsive;
    }
    // Any reply other than "ok", including "error", counts as unresponsive.
    return socket.readLine() == "ok\n" ? Forwarding::forwarded : Forwarding::unresponsive;
}

bool InstanceChannel::listen(const QString &name)
{
    // A socket file left by a process that crashed answers no one; clear it.
    QLocalServer::removeServer(name);
    // listen fails when another process took the name after the removal, among other cases.
    return m_server.listen(name);
}
