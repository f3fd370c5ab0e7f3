#include "gui/shell/LookupServer.h"

#include "core/lookup/modDict.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace {

// A keyword of MostKeywordCharacters characters takes at most four UTF-8 bytes each.
constexpr qint64 MostMessageBytes = MostKeywordCharacters * 4;
// A peer has this long to say its keyword and go.
constexpr int PeerMs = 2000;
constexpr int PendingPeers = 128;

} // namespace

bool LookupServer::Listen(const QString& path)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Starts that come at once wait their turn rather than being turned away.
    m_server.setMaxPendingConnections(PendingPeers);
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        return false;
    // Only the user may talk to it; the runtime folder is the user's alone too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    connect(&m_server, &QLocalServer::newConnection, this, &LookupServer::takeConnection, Qt::UniqueConnection);
    return true;
}

// Each peer says one keyword and goes; what it said counts once it has gone. A peer that says
// more than a keyword can be, or stays too long, is cut off and counts for nothing.
void LookupServer::takeConnection()
{
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        auto message = std::make_shared<QByteArray>();
        const auto readMore = [peer, message] {
            *message += peer->read(MostMessageBytes + 1 - message->size());
            if (message->size() > MostMessageBytes)
                peer->abort();
        };
        connect(peer, &QLocalSocket::readyRead, this, readMore);
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, message, readMore] {
            readMore();
            if (message->size() <= MostMessageBytes) {
                if (const std::optional<QString> keyword = KeywordFromOutside(*message))
                    emit keywordReceived(*keyword);
            }
            peer->deleteLater();
        });
        QTimer::singleShot(PeerMs, peer, [peer, message] {
            message->fill('x', MostMessageBytes + 1);
            peer->abort();
        });
        if (peer->state() != QLocalSocket::ConnectedState)
            emit peer->disconnected();
    }
}

bool HandToRunningCopy(const QString& path, const QString& keyword)
{
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(PeerMs))
        return false;
    const QByteArray message = keyword.toUtf8();
    if (socket.write(message) != message.size() || !socket.waitForBytesWritten(PeerMs))
        return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(PeerMs);
}
