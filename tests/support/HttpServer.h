#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <utility>

class QTcpServer;
class QTcpSocket;

// One request as the server received it.
struct HttpRequest {
    QByteArray requestLine; // e.g. "GET /custom?q=a+b HTTP/1.1"
    QByteArray method;
    QByteArray target; // path and query, as sent (of a proxy's request, without its host)
    QString path;      // percent-decoded
    // The query's fields in the order sent, decoded as a form encodes them ('+' is a space).
    QList<std::pair<QString, QString>> query;

    // The value of the first field named `name`; empty when there is none.
    QString queryValue(const QString& name) const;
};

// A tiny HTTP server on 127.0.0.1 for tests: it records every request and answers with the
// pages it was given (404 for others). Every answer closes its connection.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer();

    // "http://127.0.0.1:<port>", with no closing "/".
    QString address() const;
    // address() + path.
    QString url(const QString& path) const;

    // Serves `html` at `path` (the query is not part of the match).
    void setPage(const QString& path, const QByteArray& html);
    // Serves `bytes` of the type `contentType` ("image/png") at `path`.
    void setFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType);
    // Serves a small HTML page titled `title` at `path`.
    void setTitledPage(const QString& path, const QString& title);
    // Never answers requests for `path`, as a page that takes forever to load.
    void setHanging(const QString& path);
    // Answers requests for `path` with a permanent redirect to `location`.
    void setRedirect(const QString& path, const QString& location);
    // Answers HEAD requests for `path` with 405 Method Not Allowed, as some servers do.
    void setRefusingHead(const QString& path);
    // Answers requests for `path` only after `ms` milliseconds.
    void setDelayed(const QString& path, int ms);

    const QList<HttpRequest>& requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QString& path) const;
    // The paths of requests whose client hung up before it was answered.
    const QStringList& abandoned() const { return m_abandoned; }
    void clearRequests();
    // Forgets the requests for `path`, as if they had not come.
    void dropRequestsTo(const QString& path);

signals:
    void requestReceived(const HttpRequest& request);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);
    QByteArray responseTo(const HttpRequest& request) const;

    QTcpServer* m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, QByteArray> m_contentTypes; // of the pages that are no HTML
    QList<QString> m_hanging;
    QHash<QString, QString> m_redirects;
    QStringList m_refusingHead;
    QHash<QString, int> m_delays;
    QList<HttpRequest> m_requests;
    QStringList m_abandoned;
};
