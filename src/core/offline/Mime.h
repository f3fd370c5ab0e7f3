#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The pieces of MIME (RFC 2045 to 2047) a kept page is made of: header blocks, the parameters of a
// field, the transfer encodings and the character sets of text.
namespace mime {

struct Field {
    QByteArray name; // lower-cased
    QByteArray value;
};

struct Headers {
    QList<Field> fields;
    // The value of the first field named `name` (lower-case); empty when there is none.
    QByteArray value(QByteArrayView name) const;
};

// The header block that starts at `at`, its folded lines unfolded; `at` moves past the empty line
// that ends it. Nothing when the block never ends, holds a line that is no field, or holds more
// fields than any real header.
std::optional<Headers> ReadHeaders(QByteArrayView bytes, qsizetype& at);

// "text/html; charset=utf-8": the type, lower-cased ("text/html").
QByteArray MediaType(QByteArrayView value);
// The parameter `name` (lower-case) of such a value, unquoted; empty when it has none.
QByteArray Parameter(QByteArrayView value, QByteArrayView name);

// A part's body as its Content-Transfer-Encoding gives it: quoted-printable and base64 are decoded,
// anything else is taken as it is.
QByteArray DecodeTransfer(QByteArrayView body, QByteArrayView encoding);
QByteArray DecodeQuotedPrintable(QByteArrayView encoded);

// Text in the character set named `charset`, as browsers take the names: ISO-8859-1 and US-ASCII
// mean Windows-1252. An unknown or empty name is read as UTF-8.
QString DecodeText(QByteArrayView bytes, QByteArrayView charset);

// A header's text, with its encoded words (=?charset?Q?...?= and =?charset?B?...?=) decoded.
QString DecodeHeaderText(QByteArrayView value);

} // namespace mime
