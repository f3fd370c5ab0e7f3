#include "views/SearchForm.h"

#include "platform/ansi.h"
#include "shell/SiteAddresses.h"

#include <QFile>
#include <QXmlStreamReader>

// The resource lives in a static library, whose unreferenced initialiser the linker would drop.
// The macro must stand outside any namespace.
static void loadViewResources() { Q_INIT_RESOURCE(views); }

namespace {

QString templateText()
{
    loadViewResources();
    QFile file(QStringLiteral(":/views/SearchForm.html"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

QString fillAddresses(QString page)
{
    const auto put = [&page](QLatin1StringView placeholder, const QString& value) {
        page.replace(placeholder, value.toHtmlEscaped());
    };
    put(QLatin1StringView("{searchRequest}"), SearchRequestAddress());
    put(QLatin1StringView("{searchHome}"), SearchHomeAddress() + QLatin1Char('/'));
    put(QLatin1StringView("{searchLogo}"), SearchLogoAddress());
    put(QLatin1StringView("{searchClient}"), siteAddresses().searchClient);
    return page;
}

// The bytes the form sends for `text` in the single-byte code page it declares (ISO-8859-1, which
// browsers read as Windows-1252). A character the code page lacks goes as a numeric character
// reference, as a browser sends it.
QByteArray singleByteText(const QString& text)
{
    QByteArray bytes;
    for (const char32_t codePoint : text.toUcs4()) {
        const std::optional<int> code = codePoint <= 0xFFFF ? ansi::codeOf(QChar(char16_t(codePoint))) : std::nullopt;
        if (code)
            bytes += char(*code);
        else
            bytes += "&#" + QByteArray::number(quint32(codePoint)) + ';';
    }
    return bytes;
}

// application/x-www-form-urlencoded: only letters, digits and "*-._" go as they are.
QByteArray formEncoded(const QString& text)
{
    return singleByteText(text).toPercentEncoding(" *", "~").replace(' ', '+');
}

} // namespace

QString SearchFormPage() { return fillAddresses(templateText()); }

QString JoinedSearchFormPage()
{
    return SearchFormPage().replace(QStringLiteral("<!-- Search Google -->\r\n</BODY>"),
                                    QStringLiteral("<!-- Search Google --></BODY>"));
}

QList<std::pair<QString, QString>> SearchFormFields(const QString& query)
{
    // Read from the page itself, so that a search started without the page sends what the form
    // would send.
    QList<std::pair<QString, QString>> fields;
    QXmlStreamReader page(SearchFormPage());
    while (!page.atEnd()) {
        if (page.readNext() != QXmlStreamReader::StartElement || page.name() != QLatin1StringView("input"))
            continue;
        const QXmlStreamAttributes input = page.attributes();
        const QString name = input.value(QLatin1StringView("name")).toString();
        const bool isQueryBox = input.value(QLatin1StringView("type")) == QLatin1StringView("text");
        fields.append({name, isQueryBox ? query : input.value(QLatin1StringView("value")).toString()});
    }
    return fields;
}

QUrl WebSearchAddress(const QString& query)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : SearchFormFields(query))
        pairs << formEncoded(name) + '=' + formEncoded(value);
    return QUrl::fromEncoded(SearchRequestAddress().toUtf8() + '?' + pairs.join('&'));
}
