#include "core/views/BrowserAddress.h"

#include <QRegularExpression>

namespace {

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https");
}

// The scheme the text starts with, lower-cased; empty when it has none. A word followed by a
// colon and a blank ("Tarot: the tower") is plain text.
QString leadingScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\s)"));
    return scheme.match(text).captured(1).toLower();
}

} // namespace

bool IsAllowedPage(const QUrl& url)
{
    if (url.scheme() == QLatin1StringView("about"))
        return url.toString() == QLatin1StringView("about:blank");
    return url.isValid() && isWebScheme(url.scheme()) && !url.host().isEmpty();
}

BrowserTarget ResolveAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return {AddressKind::Nothing, {}};
    const QUrl url(address, QUrl::StrictMode);
    if (IsAllowedPage(url))
        return {AddressKind::Page, url};
    const QString scheme = leadingScheme(address);
    // An unfinished web address ("http://") is a text like any other.
    if (!scheme.isEmpty() && !isWebScheme(scheme))
        return {AddressKind::Refused, {}};
    return {AddressKind::Term, {}};
}

QString RefusedPage(const QString& address)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Address not opened</title>"
                          "</head><body><h3>Address not opened</h3><p>Cardivex opens only web pages (http and "
                          "https addresses). This address was not opened:</p><p><code>%1</code></p></body></html>")
        .arg(address.toHtmlEscaped());
}
