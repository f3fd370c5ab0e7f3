#pragma once

#include <QLocalServer>
#include <QString>

// The running copy's ear for later starts: each hands it one keyword over a local socket that
// only the user can reach. Whatever comes in is outside input: a message that is not one keyword
// (see KeywordFromOutside) is dropped, a peer that sends too much or too slowly is cut off, and
// nothing that comes in is ever opened as an address.
class LookupServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Listens at `path`, taking over a socket file a crashed copy left there.
    bool Listen(const QString& path);

signals:
    void keywordReceived(const QString& keyword);

private:
    void takeConnection();

    QLocalServer m_server;
};

// Hands `keyword` to the copy listening at `path`; false when none took it.
bool HandToRunningCopy(const QString& path, const QString& keyword);
