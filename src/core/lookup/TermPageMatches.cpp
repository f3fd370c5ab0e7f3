/*
 * Turns rows of a KeywordIndex into what a term page shows: each list keeps its full count but
 * only the first TermPageMatchLimit keywords with their Links.
 */
#include "core/lookup/TermPageMatches.h"

#include <algorithm>
#include <iterator>

namespace {

KeywordLinks linksOf(const KeywordIndex& index, const std::vector<int>& rows)
{
    KeywordLinks links;
    links.count = qsizetype(rows.size());
    for (size_t n = 0; n < rows.size() && qsizetype(n) < TermPageMatchLimit; ++n)
        links.shown.push_back({index.keyword(rows[n]), index.link(rows[n])});
    return links;
}

} // namespace

TermMatches TermPageMatches(const KeywordIndex& index, const std::vector<int>& rows, const std::vector<int>& withWords)
{
    const KeywordLinks matching = linksOf(index, rows);
    std::vector<int> others;
    // set_difference needs both vectors sorted, which table order gives: rows 2,5 and withWords
    // 1,2,7 leave 1,7.
    std::set_difference(withWords.begin(), withWords.end(), rows.begin(), rows.end(), std::back_inserter(others));
    return {matching.shown, matching.count, linksOf(index, others)};
}

bool NamesOneKeyword(const KeywordIndex& index, const std::vector<int>& rows)
{
    if (rows.empty())
        return false;
    // Compared lower-cased, so "Fool" and "fool" count as one keyword.
    const QString first = index.keyword(rows.front()).toLower();
    return std::all_of(rows.begin() + 1, rows.end(), [&](int row) { return index.keyword(row).toLower() == first; });
}
