// What another user plants where a copy of the program might mark itself running: folders open to
// everyone, a running-copy lock held as a live copy holds it, and a socket that listens in. It says
// "planted", then prints each message a peer sends it on a line of its own, until its input closes.
//   planted_copy <lock file> <socket> [<folder made mode 0777>...]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: planted_copy <lock file> <socket> [<folder>...]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString& folder : arguments.mid(3)) {
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0777) != 0)
            return 1;
    }
    QLockFile lock(arguments[1]);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!lock.tryLock(0) || !server.listen(arguments[2]))
        return 1;
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, [peer] {
                std::printf("%s\n", peer->readAll().constData());
                std::fflush(stdout);
                peer->deleteLater();
            });
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    std::puts("planted");
    std::fflush(stdout);
    return app.exec();
}
