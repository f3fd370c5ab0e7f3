/*
 * Serves test pages over loopback and records each request. accept wires every new socket to read,
 * which buffers the request head on the socket until its blank line, parses it with parseRequest,
 * records and signals it, and hands it to answer. answer either holds the connection open for a
 * hanging path or sends responseTo's reply, at once or after a delay, and then closes. responseTo
 * checks, in order, a refused HEAD, a redirect, then a page, and falls back to 404. The set*
 * methods only fill the tables that answer and responseTo consult.
 */
#include "support/HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// '+' becomes a space before percent-decoding, so an encoded plus survives: "a+b%2Bc" gives "a
// b+c". Decoding first would turn it into a space.
QString formDecoded(QByteArray text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
}

HttpRequest parseRequest(const QByteArray& head)
{
    HttpRequest request;
    request.requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = request.requestLine.split(' ');
    // value() gives an empty array for a missing part, so a malformed request line yields an empty
    // method or target instead of failing.
    request.method = parts.value(0);
    request.target = parts.value(1);
    // Through a proxy the request names the whole address; the server answers for every host.
    if (request.target.startsWith("http://")) {
        const qsizetype pathStart = request.target.indexOf('/', qsizetype(7));
        request.target = pathStart < 0 ? QByteArray("/") : request.target.mid(pathStart);
    }
    const qsizetype queryStart = request.target.indexOf('?');
    // The path is percent-decoded but not form-decoded, so a '+' in it stays a plus.
    const QByteArray path = queryStart < 0 ? request.target : request.target.first(queryStart);
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    if (queryStart < 0)
        return request;
    // A field without '=' gets an empty value, and a bare "?" gives one field with an empty name.
    for (const QByteArray& field : request.target.mid(queryStart + 1).split('&')) {
        const qsizetype equals = field.indexOf('=');
        if (equals < 0)
            request.query.append({formDecoded(field), QString()});
        else
            request.query.append({formDecoded(field.first(equals)), formDecoded(field.mid(equals + 1))});
    }
    return request;
}

// A HEAD answer carries the headers of the page but not the page.
QByteArray response(const QByteArray& method, const QByteArray& status, const QByteArray& html,
                    const QByteArray& extraHeaders = {}, const QByteArray& contentType = "text/html; charset=utf-8")
{
    // Content-Length is the page's size even for HEAD, whose body is left out.
    return "HTTP/1.1 " + status + "\r\n" + extraHeaders + "Content-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" +
           (method == "HEAD" ? QByteArray() : html);
}

const QByteArray NotFoundPage = "<html><head><title>Not Found</title></head><body></body></html>";

} // namespace

QString HttpRequest::queryValue(const QString& name) const
{
    // With repeated fields, the first one wins.
    for (const auto& [field, value] : query)
        if (field == name)
            return value;
    return {};
}

HttpServer::HttpServer() : m_server(new QTcpServer(this))
{
    // No port is named, so the system picks a free one, and address() reads it back. A failure
    // ends the whole test run.
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("the test HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

QString HttpServer::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }

QString HttpServer::url(const QString& path) const { return address() + path; }

void HttpServer::setPage(const QString& path, const QByteArray& html)
{
    m_pages.insert(path, html);
    // Forgetting any type an earlier setFile gave makes the path serve HTML again.
    m_contentTypes.remove(path);
}

void HttpServer::setFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType)
{
    m_pages.insert(path, bytes);
    m_contentTypes.insert(path, contentType);
}

void HttpServer::setTitledPage(const QString& path, const QString& title)
{
    const QString escaped = title.toHtmlEscaped();
    setPage(path, QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                 "<body><h1>%1</h1><p>Served at %2.</p></body></html>")
                      .arg(escaped, path.toHtmlEscaped())
                      .toUtf8());
}

void HttpServer::setHanging(const QString& path) { m_hanging << path; }

void HttpServer::setRedirect(const QString& path, const QString& location) { m_redirects.insert(path, location); }

void HttpServer::setRefusingHead(const QString& path) { m_refusingHead << path; }

void HttpServer::setDelayed(const QString& path, int ms) { m_delays.insert(path, ms); }

void HttpServer::clearRequests()
{
    // Abandoned paths are forgotten along with the requests.
    m_requests.clear();
    m_abandoned.clear();
}

void HttpServer::dropRequestsTo(const QString& path)
{
    m_requests.removeIf([&path](const HttpRequest& request) { return request.path == path; });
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
    // One signal may cover several pending connections, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // Each socket is deleted only once its client disconnects.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpServer::read(QTcpSocket* socket)
{
    // The head may come in pieces; it is kept on the socket until its blank line arrives.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // A head without its blank line is kept as a dynamic property of the socket. Any body after
    // the head is ignored.
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    // The buffer is reset so that a later request on the same socket starts fresh.
    socket->setProperty("head", QByteArray());
    const HttpRequest request = parseRequest(head);
    // A request is recorded before it is answered, so requestsTo and abandoned also see hanging
    // and delayed paths.
    m_requests << request;
    emit requestReceived(request);
    answer(socket, request);
}

void HttpServer::answer(QTcpSocket* socket, const HttpRequest& request)
{
    if (m_hanging.contains(request.path)) {
        // The socket is left open with no reply, and the path is noted only when the client hangs
        // up.
        connect(socket, &QTcpSocket::disconnected, this, [this, path = request.path] { m_abandoned << path; });
        return;
    }
    const QByteArray reply = responseTo(request);
    // The reply is captured by value. With the socket as the timer's context, a socket deleted
    // before the delay ends cancels the send.
    const auto send = [socket, reply] {
        socket->write(reply);
        socket->disconnectFromHost();
    };
    if (const int delay = m_delays.value(request.path); delay > 0)
        QTimer::singleShot(delay, socket, send);
    else
        send();
}

QByteArray HttpServer::responseTo(const HttpRequest& request) const
{
    // A refused HEAD takes precedence over a redirect, and a redirect over a page.
    if (request.method == "HEAD" && m_refusingHead.contains(request.path))
        return response(request.method, "405 Method Not Allowed", QByteArray(), "Allow: GET\r\n");
    if (const auto location = m_redirects.constFind(request.path); location != m_redirects.constEnd())
        return response(request.method, "301 Moved Permanently", QByteArray(),
                        "Location: " + location->toUtf8() + "\r\n");
    const auto page = m_pages.constFind(request.path);
    if (page == m_pages.constEnd())
        return response(request.method, "404 Not Found", NotFoundPage);
    // Pages set by setPage have no stored type, so they get the HTML default.
    return response(request.method, "200 OK", *page, {},
                    m_contentTypes.value(request.path, QByteArrayLiteral("text/html; charset=utf-8")));
}
