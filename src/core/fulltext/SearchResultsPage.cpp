/*
 * Builds the HTML page of full-text search results and the short status text about it, both from a
 * SearchOutcome. SearchResultsPage wraps the title and resultsSection in a document styled by
 * OwnPageStyle. resultsSection chooses one of three bodies: a damaged index, no results, or a
 * numbered list in which each entry is keywordHeading above the result's excerpt. countLine and
 * SearchResultsNews both count with the larger of outcome.matches and the number of results shown.
 */
#include "core/fulltext/SearchResultsPage.h"

#include "core/views/BrowserAddress.h"
#include "core/views/TermPage.h"

#include <QUrl>

namespace {

QString quoted(const QString& words) { return QStringLiteral("\u201c%1\u201d").arg(words); }

QString keywordHeading(const SearchResult& result)
{
    // The address is trimmed and parsed strictly. The keyword becomes a link only when
    // IsAllowedPage accepts the address and it has a host; otherwise it stays plain escaped text.
    // The link is fully encoded and then HTML-escaped, so a quote in the address cannot close the
    // href attribute.
    const QUrl page(result.address.trimmed(), QUrl::StrictMode);
    const QString keyword = result.keyword.toHtmlEscaped();
    if (!IsAllowedPage(page) || page.host().isEmpty())
        return keyword;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(), keyword);
}

QString countLine(const SearchOutcome& outcome)
{
    const qsizetype shown = outcome.results.size();
    // The total is never below the number shown, so matches of 0 with 3 results shown still counts
    // 3. With matches 120 estimated and 20 shown, the line reads "About 120 kept definitions hold
    // it; the 20 best:".
    const qsizetype all = std::max(outcome.matches, shown);
    if (all == 1)
        return QStringLiteral("One kept definition holds it:");
    if (all == shown)
        return QStringLiteral("%1 kept definitions hold it, best first:").arg(all);
    return QStringLiteral("%1%2 kept definitions hold it; the %3 best:")
        .arg(outcome.matchesEstimated ? QStringLiteral("About ") : QString())
        .arg(all)
        .arg(shown);
}

QString resultsSection(const QString& words, const SearchOutcome& outcome)
{
    if (outcome.damaged)
        return QStringLiteral("<p>The search index was damaged. It is being rebuilt from the kept definitions; "
                              "search again in a moment.</p>");
    if (outcome.results.isEmpty())
        return QStringLiteral("<p>No kept definition holds %1.</p>").arg(quoted(words).toHtmlEscaped());
    QString section = QStringLiteral("<p>%1</p><ol>").arg(countLine(outcome));
    for (const SearchResult& result : outcome.results)
        section += QStringLiteral("<li>%1<p>%2</p></li>").arg(keywordHeading(result), result.excerptHtml);
    return section + QStringLiteral("</ol>");
}

} // namespace

QString SearchResultsTitle(const QString& words) { return QStringLiteral("%1 in the definitions").arg(quoted(words)); }

QString SearchResultsNews(const QString& words, const SearchOutcome& outcome)
{
    // Damage is checked first, so its message wins even when results are present.
    if (outcome.damaged)
        return QStringLiteral("The search index was damaged; it is being rebuilt from the kept definitions.");
    const qsizetype all = std::max(outcome.matches, outcome.results.size());
    if (all == 0)
        return QStringLiteral("No kept definition holds %1").arg(quoted(words));
    return all == 1 ? QStringLiteral("One kept definition holds %1").arg(quoted(words))
                    : QStringLiteral("%1 kept definitions hold %2").arg(all).arg(quoted(words));
}

QString SearchResultsPage(const QString& words, const SearchOutcome& outcome, const PageColours& colours)
{
    // The title fills both the title element and the h2, escaped once here because the words come
    // from the user.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>%2"
                          "mark{color:#000000;background:#ffeb3b}li{margin-bottom:1em}li p{margin:0.25em 0}"
                          "</style></head><body><h2>%1</h2>%3</body></html>")
        .arg(SearchResultsTitle(words).toHtmlEscaped(), OwnPageStyle(colours), resultsSection(words, outcome));
}
