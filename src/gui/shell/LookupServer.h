#pragma once

#include "core/shell/HandOver.h"

#include <QLocalServer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The running copy's ear for later starts: each hands it one keyword, or asks it to read the
// selection or the clipboard, over a local socket that only the user can reach. Whatever comes in
// is outside input: a message that is neither (see ParseHandOver) is dropped, a peer that sends
// too much or too slowly is cut off, and nothing that comes in is ever opened as an address.
class LookupServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Listens at `path`, taking over a socket file a crashed copy left there.
    bool Listen(const QString& path);

signals:
    void keywordReceived(const QString& keyword);
    // `source` is Selection or Clipboard; `activationToken` may be empty.
    void readRequested(LookUpRequest::Source source, const QString& activationToken);
    // A peer is done with: what it said has been taken, dropped or cut off.
    void peerGone();

private:
    void takeConnection();
    void take(QByteArrayView message);

    QLocalServer m_server;
};

// Displays the keywords later starts hand over one at a time, never while a box or another modal
// window is open: a keyword that comes meanwhile waits for it to close, and of those that wait,
// only the latest is displayed. So quick starts ask the user one thing at a time, the latest
// keyword wins, and an earlier keyword's box never ends on a later keyword's page.
class HandedKeywords : public QObject {
    Q_OBJECT
public:
    using Display = std::function<void(const QString& keyword)>;
    HandedKeywords(Display display, QObject* parent);

    void take(const QString& keyword);

private:
    void displayWaiting();

    Display m_display;
    std::optional<QString> m_waiting;
    bool m_displaying = false;
    // Looks again while a modal window that is not ours stays open.
    QTimer m_modalWatch;
};

// Hands `handOver` to the copy listening at `path`; false when none took it.
bool HandToRunningCopy(const QString& path, const HandOver& handOver);
bool HandToRunningCopy(const QString& path, const QString& keyword);
