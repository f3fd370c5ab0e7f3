/*
 * Reads the MIME pieces of a kept page. ReadHeaders splits a header block line by line through
 * nextLine, unfolds continuation lines into the field before them, and stops at the first empty
 * line. MediaType and Parameter take apart one field's value, DecodeTransfer undoes a body's
 * transfer encoding, and DecodeText turns bytes into text by a named character set.
 * DecodeHeaderText walks a header value and hands each encoded word to encodedWord, which decodes
 * its bytes by the Q or B form and then its text through DecodeText. Windows-1252 and its aliases
 * are mapped byte by byte through ansi::characterOf, not through QStringDecoder.
 */
#include "core/offline/Mime.h"

#include "core/platform/ansi.h"

#include <QStringDecoder>

namespace mime {

namespace {

// More than any saved page's header has; a longer block is no header.
constexpr qsizetype MostFields = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Gives the value 0 to 15 of a hexadecimal digit in either case, or -1 for anything else. Callers
// test for -1 to tell an escape from a literal '='.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The line from `at` to its end, without the line break; `at` moves to the next line. Nothing
// when no line break ends it.
std::optional<QByteArrayView> nextLine(QByteArrayView bytes, qsizetype& at)
{
    // Searching from `at` keeps the scan linear. A last line with no '\n' is left unread, so
    // ReadHeaders rejects a block that is cut off before its empty line.
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0)
        return std::nullopt;
    QByteArrayView line = bytes.sliced(at, end - at);
    // LF and CRLF endings give the same line.
    if (line.endsWith('\r'))
        line.chop(1);
    at = end + 1;
    return line;
}

bool isWindows1252(QByteArrayView charset)
{
    // Names are compared case-insensitively, so "ISO-8859-1" and "Latin1" match too, and each of
    // these goes through the Windows-1252 table.
    for (const char* name : {"windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "latin1", "us-ascii", "ascii"}) {
        if (charset.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString fromWindows1252(QByteArrayView bytes)
{
    // One byte gives one UTF-16 unit, so the string is sized up front and filled in place. The
    // cast keeps bytes of 0x80 and above from turning negative before the lookup.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = ansi::characterOf(static_cast<unsigned char>(bytes[i]));
    return text;
}

// The text of an encoded word's "Q" form: quoted-printable where '_' is a space.
QByteArray decodeQWord(QByteArrayView text)
{
    QByteArray spaced = text.toByteArray();
    // '_' becomes a space before the quoted-printable pass, so an escaped "=5F" still decodes to a
    // literal underscore.
    spaced.replace('_', ' ');
    return DecodeQuotedPrintable(spaced);
}

// The encoded word at the start of `value` ("=?charset?Q?text?="), decoded, and its length.
std::optional<std::pair<QString, qsizetype>> encodedWord(QByteArrayView value)
{
    if (!value.startsWith("=?"))
        return std::nullopt;
    const qsizetype charsetEnd = value.indexOf('?', 2);
    // For "=?utf-8?Q?caf=C3=A9?=", charsetEnd is 7, value[8] is the form letter 'Q' and value[9]
    // must be the second '?'. The size check keeps value[charsetEnd + 2] in range.
    if (charsetEnd < 0 || charsetEnd + 3 > value.size() || value[charsetEnd + 2] != '?')
        return std::nullopt;
    // The text ends at the first "?=" after the second '?'. In the example textEnd is 19, so the
    // returned length, 21, covers the whole word with its closing "?=".
    const qsizetype textEnd = value.indexOf("?=", charsetEnd + 3);
    if (textEnd < 0)
        return std::nullopt;
    const QByteArrayView charset = value.sliced(2, charsetEnd - 2);
    const QByteArrayView text = value.sliced(charsetEnd + 3, textEnd - charsetEnd - 3);
    // OR-ing with 0x20 lower-cases the form letter, so 'Q' and 'q' are alike, as are 'B' and 'b'.
    // Any other letter means this is no encoded word.
    const char form = char(value[charsetEnd + 1] | 0x20);
    if (form != 'q' && form != 'b')
        return std::nullopt;
    const QByteArray bytes = form == 'q' ? decodeQWord(text) : QByteArray::fromBase64(text.toByteArray());
    return std::pair{DecodeText(bytes, charset), textEnd + 2};
}

} // namespace

// Uses a linear search with exact byte comparison. ReadHeaders stores names lower-cased, so a
// mixed-case `name` never matches.
QByteArray Headers::value(QByteArrayView name) const
{
    for (const Field& field : fields) {
        if (field.name == name)
            return field.value;
    }
    return {};
}

std::optional<Headers> ReadHeaders(QByteArrayView bytes, qsizetype& at)
{
    Headers headers;
    // Each line is the empty line that ends the block, a continuation of the last field, or a new
    // "name: value" field. Anything else rejects the whole block.
    while (const std::optional<QByteArrayView> line = nextLine(bytes, at)) {
        if (line->isEmpty())
            return headers;
        // A line that starts with a space or tab continues the previous field and is joined to it
        // with one space after trimming: "Subject: a" followed by "  b" gives "a b". A
        // continuation before any field rejects the block.
        if (isBlank(line->front())) {
            if (headers.fields.isEmpty())
                return std::nullopt;
            headers.fields.last().value += ' ' + line->trimmed().toByteArray();
            continue;
        }
        const qsizetype colon = line->indexOf(':');
        // A colon at position 0 means an empty name. The count is checked before appending, so at
        // most MostFields fields are accepted and one more rejects the block.
        if (colon <= 0 || headers.fields.size() == MostFields)
            return std::nullopt;
        headers.fields.append(
            {line->first(colon).trimmed().toByteArray().toLower(), line->sliced(colon + 1).trimmed().toByteArray()});
    }
    return std::nullopt;
}

QByteArray MediaType(QByteArrayView value)
{
    // Takes everything before the first ';', trimmed and lower-cased. A value with no parameters
    // is taken whole.
    const qsizetype semicolon = value.indexOf(';');
    return (semicolon < 0 ? value : value.first(semicolon)).trimmed().toByteArray().toLower();
}

// Walks the parameters after the first ';' one at a time, with `at` on each ';'. For "text/html;
// Charset=\"utf-8\"", the name " Charset" trims to "Charset" and matches "charset"
// case-insensitively, and the quoted value gives utf-8.
QByteArray Parameter(QByteArrayView value, QByteArrayView name)
{
    qsizetype at = value.indexOf(';');
    qsizetype equals = -1; // the next '=', found once for all the parameters before it
    while (at >= 0 && at < value.size()) {
        ++at;
        if (equals < at)
            equals = value.indexOf('=', at);
        // With no '=' left, no later parameter can have a value, so the search ends.
        if (equals < 0)
            return {};
        // A parameter without a value.
        if (const qsizetype semicolon = value.indexOf(';', at); semicolon >= 0 && semicolon < equals) {
            at = semicolon;
            continue;
        }
        // The name is compared before the value is read. The value is consumed either way, so that
        // `at` lands on the next ';'.
        const bool wanted = value.sliced(at, equals - at).trimmed().compare(name, Qt::CaseInsensitive) == 0;
        at = equals + 1;
        while (at < value.size() && isBlank(value[at]))
            ++at;
        QByteArray parameter;
        // Inside quotes a backslash makes the next byte literal, so "a\"b" yields a"b. An unclosed
        // quote runs to the end of the value.
        if (at < value.size() && value[at] == '"') {
            for (++at; at < value.size() && value[at] != '"'; ++at) {
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                parameter += value[at];
            }
            // Anything between the closing quote and the next ';' is skipped. When no ';' is left,
            // `at` becomes -1 and the loop ends.
            at = value.indexOf(';', at);
        } else {
            const qsizetype end = value.indexOf(';', at);
            parameter = value.sliced(at, (end < 0 ? value.size() : end) - at).trimmed().toByteArray();
            at = end;
        }
        if (wanted)
            return parameter;
    }
    return {};
}

// Copies the runs between '=' signs whole and handles each sign by what follows it. A soft line
// break (LF or CRLF) is dropped, two hex digits in either case become one byte, and anything else
// keeps a literal '=': "=3D" gives "=", and "=4" at the end gives "=4".
QByteArray DecodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray decoded;
    // The output is never longer than the input, so one reservation is enough.
    decoded.reserve(encoded.size());
    for (qsizetype at = 0; at < encoded.size();) {
        const qsizetype sign = encoded.indexOf('=', at);
        decoded.append(encoded.sliced(at, (sign < 0 ? encoded.size() : sign) - at));
        if (sign < 0)
            break;
        const QByteArrayView rest = encoded.sliced(sign + 1);
        // A soft line break joins two lines of one.
        if (rest.startsWith('\n')) {
            at = sign + 2;
        } else if (rest.size() >= 2 && rest[0] == '\r' && rest[1] == '\n') {
            at = sign + 3;
        } else if (rest.size() >= 2 && hexValue(rest[0]) >= 0 && hexValue(rest[1]) >= 0) {
            decoded += char(hexValue(rest[0]) * 16 + hexValue(rest[1]));
            at = sign + 3;
        } else {
            decoded += '='; // not an escape: the sign stands for itself
            at = sign + 1;
        }
    }
    return decoded;
}

QByteArray DecodeTransfer(QByteArrayView body, QByteArrayView encoding)
{
    // The encoding name is compared case-insensitively. Any other name, "7bit" and "8bit"
    // included, returns the bytes unchanged.
    if (encoding.compare("quoted-printable", Qt::CaseInsensitive) == 0)
        return DecodeQuotedPrintable(body);
    if (encoding.compare("base64", Qt::CaseInsensitive) == 0)
        return QByteArray::fromBase64(body.toByteArray());
    return body.toByteArray();
}

QString DecodeText(QByteArrayView bytes, QByteArrayView charset)
{
    if (isWindows1252(charset))
        return fromWindows1252(bytes);
    // A name QStringDecoder does not know leaves the decoder invalid, and UTF-8 is used instead.
    QStringDecoder decoder(charset.toByteArray().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Drops the space between two adjacent encoded words but keeps space next to plain text.
// "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab", while "x =?utf-8?Q?a?=" gives "x a", because the blank
// after "x" is added when the word's afterWord is still false.
QString DecodeHeaderText(QByteArrayView value)
{
    QString text;
    QByteArray plain;  // bytes not yet decoded, UTF-8 as a saved page writes them
    QByteArray blanks; // space that counts only between words that are not both encoded
    bool afterWord = false;
    for (qsizetype at = 0; at < value.size();) {
        if (const auto word = encodedWord(value.sliced(at))) {
            // Plain bytes are decoded as UTF-8 only when a word or the end of the value interrupts
            // them, so a multi-byte character is never split.
            text += QString::fromUtf8(std::exchange(plain, {}));
            if (!afterWord)
                text += QString::fromLatin1(blanks);
            blanks.clear();
            text += word->first;
            afterWord = true;
            at += word->second;
        } else if (isBlank(value[at])) {
            blanks += value[at++];
        } else {
            plain += std::exchange(blanks, {});
            plain += value[at++];
            afterWord = false;
        }
    }
    // Blanks at the end are kept with the last plain text.
    return text + QString::fromUtf8(plain + blanks);
}

} // namespace mime
