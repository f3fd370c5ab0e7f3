#include "views/SearchForm.h"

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

// application/x-www-form-urlencoded, as a browser encodes a GET form on a UTF-8 page.
QByteArray formEncoded(const QString& text) { return QUrl::toPercentEncoding(text, " ").replace(' ', '+'); }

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
