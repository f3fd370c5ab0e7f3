#include "support/HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

QString formDecoded(QByteArray text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
}

HttpRequest parseRequest(const QByteArray& head)
{
    HttpRequest request;
    request.requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = request.requestLine.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    const qsizetype queryStart = request.target.indexOf('?');
    const QByteArray path = queryStart < 0 ? request.target : request.target.first(queryStart);
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    if (queryStart < 0)
        return request;
    for (const QByteArray& field : request.target.mid(queryStart + 1).split('&')) {
        const qsizetype equals = field.indexOf('=');
        if (equals < 0)
            request.query.append({formDecoded(field), QString()});
        else
            request.query.append({formDecoded(field.first(equals)), formDecoded(field.mid(equals + 1))});
    }
    return request;
}

QByteArray response(const QByteArray& status, const QByteArray& html)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(html.size()) +
           "\r\nConnection: close\r\n\r\n" + html;
}

} // namespace

QString HttpRequest::queryValue(const QString& name) const
{
    for (const auto& [field, value] : query)
        if (field == name)
            return value;
    return {};
}

HttpServer::HttpServer() : m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("the test HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

QString HttpServer::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }

QString HttpServer::url(const QString& path) const { return address() + path; }

void HttpServer::setPage(const QString& path, const QByteArray& html) { m_pages.insert(path, html); }

void HttpServer::setTitledPage(const QString& path, const QString& title)
{
    const QString escaped = title.toHtmlEscaped();
    setPage(path, QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                 "<body><h1>%1</h1><p>Served at %2.</p></body></html>")
                      .arg(escaped, path.toHtmlEscaped())
                      .toUtf8());
}

void HttpServer::setHanging(const QString& path) { m_hanging << path; }

void HttpServer::clearRequests()
{
    m_requests.clear();
    m_abandoned.clear();
}

QList<HttpRequest> HttpServer::requestsTo(const QString& path) const
{
    QList<HttpRequest> matching;
    for (const HttpRequest& request : m_requests)
        if (request.path == path)
            matching << request;
    return matching;
}

void HttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpServer::read(QTcpSocket* socket)
{
    // The head may come in pieces; it is kept on the socket until its blank line arrives.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("head", QByteArray());
    const HttpRequest request = parseRequest(head);
    m_requests << request;
    emit requestReceived(request);
    answer(socket, request);
}

void HttpServer::answer(QTcpSocket* socket, const HttpRequest& request)
{
    if (m_hanging.contains(request.path)) {
        connect(socket, &QTcpSocket::disconnected, this, [this, path = request.path] { m_abandoned << path; });
        return;
    }
    const auto page = m_pages.constFind(request.path);
    socket->write(page != m_pages.constEnd()
                      ? response("200 OK", *page)
                      : response("404 Not Found", "<html><head><title>Not Found</title></head><body></body></html>"));
    socket->disconnectFromHost();
}
