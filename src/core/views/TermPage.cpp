/*
 * Builds the HTML page shown for a typed term. The page has a heading, the keywords that match the
 * term, the keywords that contain its words, and a link that searches the web for it. A keyword is
 * linked to its Link only when that is a web page with a host. TermPageKeywordLinks uses the same
 * test to map those addresses to their keywords, so the map matches the links on the page. Theme
 * colours pass through cssColour, and the term and the dictionary's texts are HTML-escaped before
 * they go into the markup.
 */
#include "core/views/TermPage.h"

#include "core/views/BrowserAddress.h"
#include "core/views/SearchForm.h"

#include <QRegularExpression>

namespace {

// Colours come from the theme, but only a plain "#rrggbb" reaches the style sheet.
QString cssColour(const QString& colour, const char* fallback)
{
    // Anything else falls back to the given colour: "red", "#fff" and "#12345g" all do.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(colour).hasMatch() ? colour : QLatin1StringView(fallback);
}

QString linkTo(const QString& address, const QString& text, const QString& name = QString())
{
    // The name attribute is added only when a name is given. Address and text are escaped on their
    // own.
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" name=\"%1\"").arg(name);
    return QStringLiteral("<a href=\"%1\"%2>%3</a>").arg(address.toHtmlEscaped(), named, text.toHtmlEscaped());
}

// The page a keyword's item links to: its Link, when that is a web page (not about:blank).
std::optional<QUrl> linkedPage(const KeywordLink& match)
{
    // A missing Link becomes an empty string, which is not an allowed page.
    const QUrl page(match.link.value_or(QString()).trimmed(), QUrl::StrictMode);
    // IsAllowedPage also accepts about:blank, which has no host; the host test shuts it out.
    if (!IsAllowedPage(page) || page.host().isEmpty())
        return std::nullopt;
    return page;
}

QString keywordItem(const KeywordLink& match)
{
    const std::optional<QUrl> page = linkedPage(match);
    // Without a web page, the keyword is shown as escaped text with no link.
    return QStringLiteral("<li>%1</li>")
        .arg(page ? linkTo(page->toString(QUrl::FullyEncoded), match.keyword) : match.keyword.toHtmlEscaped());
}

// The keywords of one list, with the line that introduces it, and what more there is when the list
// was cut.
QString keywordList(const QString& introduction, const QList<KeywordLink>& shown, qsizetype count, const QString& more)
{
    QString section = QStringLiteral("<p>%1</p><ul>").arg(introduction);
    for (const KeywordLink& match : shown)
        section += keywordItem(match);
    section += QStringLiteral("</ul>");
    // When the list was cut, the count it leaves out is named: a count of 12 with 10 shown adds
    // "and 2 more; " followed by the hint.
    if (const qsizetype left = count - shown.size(); left > 0)
        section += QStringLiteral("<p>and %1 more; %2</p>").arg(left).arg(more);
    return section;
}

QString matchesSection(const TermMatches& matches)
{
    // When neither list has a keyword, a single line says so in their place.
    if (matches.count == 0 && matches.withWords.count == 0)
        return QStringLiteral("<p>No keyword in the dictionary matches it.</p>");
    QString section;
    if (matches.count > 0)
        section += keywordList(matches.count == 1 ? QStringLiteral("One keyword matches it:")
                                                  : QStringLiteral("%1 keywords match it:").arg(matches.count),
                               matches.shown, matches.count, QStringLiteral("type more of the keyword to see them."));
    if (const KeywordLinks& withWords = matches.withWords; withWords.count > 0)
        section +=
            keywordList(withWords.count == 1 ? QStringLiteral("One keyword has its words:")
                                             : QStringLiteral("%1 keywords have its words:").arg(withWords.count),
                        withWords.shown, withWords.count, QStringLiteral("type more words to see them."));
    return section;
}

} // namespace

QString OwnPageStyle(const PageColours& colours)
{
    return QStringLiteral("body{color:%1;background:%2;font-family:sans-serif;margin:1.5em}"
                          "a{color:%3}a:visited{color:%4}")
        .arg(cssColour(colours.text, "#000000"), cssColour(colours.background, "#ffffff"),
             cssColour(colours.link, "#0000ee"), cssColour(colours.visitedLink, "#551a8b"));
}

QString TermPage(const QString& term, const std::optional<TermMatches>& matches, const PageColours& colours)
{
    const QString searchLink =
        linkTo(WebSearchAddress(term).toString(QUrl::FullyEncoded),
               QStringLiteral("Search the web for \u201c%1\u201d").arg(term), TermPageSearchLink);
    // Both %1 markers, the title and the heading, get the escaped term. With no matches at all
    // (nullopt), the section is left out, but the search link is still shown.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>%2</style>"
                          "</head><body><h2>%1</h2>%3<p>%4</p></body></html>")
        .arg(term.toHtmlEscaped(), OwnPageStyle(colours), matches ? matchesSection(*matches) : QString(), searchLink);
}

QHash<QUrl, QString> TermPageKeywordLinks(const TermMatches& matches)
{
    QHash<QUrl, QString> links;
    // The direct matches are walked before the keywords that have the term's words. When two
    // keywords link to the same address, the first one met is kept, because later ones are skipped
    // by the contains test.
    for (const QList<KeywordLink>* shown : {&matches.shown, &matches.withWords.shown})
        for (const KeywordLink& match : *shown)
            if (const std::optional<QUrl> page = linkedPage(match); page && !links.contains(*page))
                links.insert(*page, match.keyword);
    return links;
}
