/*
 * Turns kept page files into entries for the search index. Each file is read, checked and parsed
 * for its title, and its readable text is taken. KeptPagesToIndex does this for each page the
 * keyword index yields, and drops any page that cannot be read.
 */
#include "core/fulltext/KeptPagesToIndex.h"

#include "core/lookup/KeywordIndex.h"
#include "core/offline/KeptPage.h"
#include "core/offline/KeptPages.h"

std::optional<IndexedPage> KeptPageToIndex(const QUrl& address, const QString& keyword)
{
    const keptfile::Contents kept = ReadKeptPageFile(KeptPagePath(address));
    // A missing file, a read problem, or a page that does not parse each yields nothing, and the
    // caller passes over it.
    if (kept.missing || !kept.problem.isEmpty())
        return std::nullopt;
    const std::optional<KeptPage> page = ParseKeptPage(kept.bytes);
    if (!page)
        return std::nullopt;
    return IndexedPage{address.toString(), keyword, page->title, KeptPageText(kept.bytes)};
}

QList<IndexedPage> KeptPagesToIndex(const KeywordIndex& index)
{
    QList<IndexedPage> pages;
    // The same pages PagesNotKept walks: each keyword's web page once, with the first keyword.
    for (const PageToKeep& kept : KeywordPages(index))
        if (std::optional<IndexedPage> page = KeptPageToIndex(kept.address, kept.keyword))
            pages.append(std::move(*page));
    return pages;
}
