#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

// A page kept for reading offline: one MHTML file (RFC 2557) as the web engine saves a page, the
// document with its images and styles, whose header says what it holds. The file describes itself,
// so no catalogue beside it can go out of step with it.
struct KeptPage {
    QUrl address;    // the page the file was saved from (http or https)
    QString title;   // empty when the page had none
    QDateTime saved; // when it was saved
};

// What a kept file's header says. Nothing when the bytes are no whole kept page: no MHTML header
// with an http or https address and a date, no document part, or cut short before the closing
// boundary, as a full disk or a crash leaves a file.
std::optional<KeptPage> ParseKeptPage(QByteArrayView mhtml);

// The readable text of a kept page's document (see HtmlText), decoded from its transfer encoding
// and character set. Empty when the bytes are no whole kept page.
QString KeptPageText(QByteArrayView mhtml);
