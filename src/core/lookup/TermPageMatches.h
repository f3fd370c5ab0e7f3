#pragma once

#include "core/lookup/KeywordIndex.h"
#include "core/views/TermPage.h"

#include <vector>

// What a term page lists: the keywords of `rows` (those that match the term), then those of
// `withWords` (those that have its words) that are not among them; the first few of each with
// their Links. Both are rows of `index` in table order.
TermMatches TermPageMatches(const KeywordIndex& index, const std::vector<int>& rows, const std::vector<int>& withWords);

// Whether `rows` hold one keyword alone, letter case aside; a dictionary may list it twice.
bool NamesOneKeyword(const KeywordIndex& index, const std::vector<int>& rows);
