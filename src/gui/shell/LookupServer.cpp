#include "gui/shell/LookupServer.h"

#include "core/lookup/modDict.h"

#include <QApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// A keyword of MostKeywordCharacters characters takes at most four UTF-8 bytes each; a request
// with its token takes less.
constexpr qint64 MostMessageBytes = MostKeywordCharacters * 4;
static_assert(MostActivationTokenBytes + 16 < MostMessageBytes);
// A peer has this long to say its keyword and go.
constexpr int PeerMs = 2000;
constexpr int PendingPeers = 128;
constexpr int ModalWatchMs = 100;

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

// Each peer says one keyword or request and goes; what it said counts once it has gone. A peer that says
// more than a keyword can be, or stays too long, is cut off and counts for nothing.
void LookupServer::takeConnection()
{
    struct Said {
        QByteArray bytes;
        bool cutOff = false;
    };
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        auto said = std::make_shared<Said>();
        const auto cutOff = [peer, said] {
            said->cutOff = true;
            peer->abort();
        };
        const auto readMore = [peer, said, cutOff] {
            said->bytes += peer->read(MostMessageBytes + 1 - said->bytes.size());
            if (said->bytes.size() > MostMessageBytes)
                cutOff();
        };
        connect(peer, &QLocalSocket::readyRead, this, readMore);
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, said, readMore] {
            if (!said->cutOff)
                readMore();
            if (!said->cutOff)
                take(said->bytes);
            peer->deleteLater();
            emit peerGone();
        });
        QTimer::singleShot(PeerMs, peer, cutOff);
    }
}

void LookupServer::take(QByteArrayView message)
{
    const std::optional<HandOver> handOver = ParseHandOver(message);
    if (!handOver)
        return;
    if (handOver->source == LookUpRequest::Source::Words)
        emit keywordReceived(handOver->keyword);
    else
        emit readRequested(handOver->source, handOver->activationToken);
}

HandedKeywords::HandedKeywords(Display display, QObject* parent) : QObject(parent), m_display(std::move(display))
{
    m_modalWatch.setSingleShot(true);
    m_modalWatch.setInterval(ModalWatchMs);
    connect(&m_modalWatch, &QTimer::timeout, this, &HandedKeywords::displayWaiting);
}

void HandedKeywords::take(const QString& keyword)
{
    m_waiting = keyword;
    displayWaiting();
}

// A keyword that comes while one is displayed (its box runs an event loop of its own) waits for
// that display to end; the loop below then takes it.
void HandedKeywords::displayWaiting()
{
    if (m_displaying)
        return;
    m_displaying = true;
    while (m_waiting && !QApplication::activeModalWidget())
        m_display(*std::exchange(m_waiting, std::nullopt));
    m_displaying = false;
    if (m_waiting)
        m_modalWatch.start();
}

bool HandToRunningCopy(const QString& path, const QString& keyword)
{
    return HandToRunningCopy(path, HandOver{LookUpRequest::Source::Words, keyword, {}});
}

bool HandToRunningCopy(const QString& path, const HandOver& handOver)
{
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(PeerMs))
        return false;
    const QByteArray message = EncodeHandOver(handOver);
    if (socket.write(message) != message.size() || !socket.waitForBytesWritten(PeerMs))
        return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(PeerMs);
}
