#pragma once

#include <QByteArray>

// Kept pages written by hand, as the web engine saves a page: a header, then the document and
// whatever it holds, each a part of a multipart/related body.
namespace mhtml {

inline const QByteArray Boundary = "----MultipartBoundary--7a2F----";

inline QByteArray header(const QByteArray& address, const QByteArray& subject, const QByteArray& date)
{
    return "From: <Saved by Blink>\r\nSnapshot-Content-Location: " + address + "\r\nSubject: " + subject +
           "\r\nDate: " + date +
           "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
           Boundary + "\"\r\n\r\n\r\n";
}

inline QByteArray part(const QByteArray& type, const QByteArray& encoding, const QByteArray& body,
                       const QByteArray& location = "http://127.0.0.1/tower.html")
{
    return "--" + Boundary + "\r\nContent-Type: " + type + "\r\nContent-ID: <frame-1@mhtml.blink>\r\n" +
           "Content-Transfer-Encoding: " + encoding + "\r\nContent-Location: " + location + "\r\n\r\n" + body + "\r\n";
}

inline QByteArray closing() { return "--" + Boundary + "--\r\n"; }

// A page of one document titled `title`, with `body`, and nothing else.
inline QByteArray page(const QByteArray& address, const QByteArray& title, const QByteArray& date,
                       const QByteArray& body)
{
    const QByteArray html = "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0\">" +
                            body + "</body></html>";
    return header(address, title, date) + part("text/html", "7bit", html, address) + closing();
}

} // namespace mhtml
