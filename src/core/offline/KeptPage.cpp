#include "core/offline/KeptPage.h"

#include "core/offline/HtmlText.h"
#include "core/offline/Mime.h"

#include <cctype>

namespace {

// The longest boundary RFC 2046 allows.
constexpr qsizetype LongestBoundary = 70;
// How far into a document a <meta> naming its character set may stand.
constexpr qsizetype CharsetSniffBytes = 4096;
// More than any page's title: the rest of a longer Subject is not read.
constexpr qsizetype LongestTitleBytes = 4096;

struct Part {
    mime::Headers headers;
    QByteArrayView body;
};

// The parts of a kept file, and the header above them.
struct Archive {
    mime::Headers headers;
    QList<Part> parts;
};

// The start of the next line of `bytes` that begins with `delimiter`, from `from` on; -1 when none.
qsizetype delimiterLine(QByteArrayView bytes, QByteArrayView delimiter, qsizetype from)
{
    for (qsizetype found = bytes.indexOf(delimiter, from); found >= 0; found = bytes.indexOf(delimiter, found + 1)) {
        if (found == 0 || bytes[found - 1] == '\n')
            return found;
    }
    return -1;
}

// The parts between the delimiter lines of a multipart body, or nothing when the closing
// delimiter never comes.
std::optional<QList<Part>> readParts(QByteArrayView body, QByteArrayView boundary)
{
    const QByteArray delimiter = "--" + boundary.toByteArray();
    QList<Part> parts;
    qsizetype line = delimiterLine(body, delimiter, 0);
    while (line >= 0) {
        qsizetype at = line + delimiter.size();
        if (body.sliced(at).startsWith("--"))
            return parts;
        const qsizetype lineEnd = body.indexOf('\n', at);
        if (lineEnd < 0)
            return std::nullopt;
        at = lineEnd + 1;
        const std::optional<mime::Headers> headers = mime::ReadHeaders(body, at);
        const qsizetype next = delimiterLine(body, delimiter, at);
        if (!headers || next < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter.
        QByteArrayView content = body.sliced(at, next - at);
        if (content.endsWith('\n'))
            content.chop(1);
        if (content.endsWith('\r'))
            content.chop(1);
        parts.append({*headers, content});
        line = next;
    }
    return std::nullopt;
}

std::optional<Archive> readArchive(QByteArrayView mhtml)
{
    qsizetype at = 0;
    std::optional<mime::Headers> headers = mime::ReadHeaders(mhtml, at);
    if (!headers)
        return std::nullopt;
    const QByteArray type = headers->value("content-type");
    const QByteArray boundary = mime::Parameter(type, "boundary");
    if (mime::MediaType(type) != "multipart/related" || boundary.isEmpty() || boundary.size() > LongestBoundary)
        return std::nullopt;
    std::optional<QList<Part>> parts = readParts(mhtml.sliced(at), boundary);
    if (!parts)
        return std::nullopt;
    return Archive{std::move(*headers), std::move(*parts)};
}

// The page's own document: the first HTML part, as the engine writes the page before its frames.
const Part* documentPart(const Archive& archive)
{
    for (const Part& part : archive.parts) {
        if (mime::MediaType(part.headers.value("content-type")) == "text/html")
            return &part;
    }
    return nullptr;
}

// The character set a document names in a <meta> near its start.
QByteArray sniffedCharset(QByteArrayView html)
{
    const QByteArrayView head = html.first(std::min(html.size(), CharsetSniffBytes));
    const qsizetype found = head.toByteArray().toLower().indexOf("charset=");
    if (found < 0)
        return {};
    qsizetype at = found + 8;
    while (at < head.size() && (head[at] == '"' || head[at] == '\''))
        ++at;
    const qsizetype start = at;
    while (at < head.size() && (std::isalnum(static_cast<unsigned char>(head[at])) || head[at] == '-' ||
                                head[at] == '_' || head[at] == '.' || head[at] == ':'))
        ++at;
    return head.sliced(start, at - start).toByteArray();
}

QUrl webAddress(QByteArrayView text)
{
    const QUrl address(QString::fromLatin1(text), QUrl::StrictMode);
    const bool web = address.scheme() == QLatin1StringView("http") || address.scheme() == QLatin1StringView("https");
    return web && !address.host().isEmpty() ? address : QUrl();
}

std::optional<KeptPage> describedPage(const Archive& archive)
{
    if (!documentPart(archive))
        return std::nullopt;
    KeptPage page;
    page.address = webAddress(archive.headers.value("snapshot-content-location"));
    const QByteArray subject = archive.headers.value("subject");
    page.title = mime::DecodeHeaderText(QByteArrayView(subject).first(std::min(subject.size(), LongestTitleBytes)));
    page.saved = QDateTime::fromString(QString::fromLatin1(archive.headers.value("date")), Qt::RFC2822Date);
    if (!page.address.isValid() || !page.saved.isValid())
        return std::nullopt;
    return page;
}

} // namespace

std::optional<KeptPage> ParseKeptPage(QByteArrayView mhtml)
{
    const std::optional<Archive> archive = readArchive(mhtml);
    return archive ? describedPage(*archive) : std::nullopt;
}

QString KeptPageText(QByteArrayView mhtml)
{
    const std::optional<Archive> archive = readArchive(mhtml);
    if (!archive || !describedPage(*archive))
        return {};
    const Part& document = *documentPart(*archive);
    const QByteArray html = mime::DecodeTransfer(document.body, document.headers.value("content-transfer-encoding"));
    QByteArray charset = mime::Parameter(document.headers.value("content-type"), "charset");
    if (charset.isEmpty())
        charset = sniffedCharset(html);
    return HtmlText(mime::DecodeText(html, charset));
}
