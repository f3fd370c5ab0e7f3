#pragma once

#include "core/fulltext/SearchIndex.h"

#include <QString>

struct PageColours;

// The title of the page of results for `words`.
QString SearchResultsTitle(const QString& words);

// What the page says in a few words, for the status bar and a screen reader.
QString SearchResultsNews(const QString& words, const SearchOutcome& outcome);

// The page of ours that lists the kept pages holding `words`, best first: each keyword as a link
// to its page (http and https only) above an excerpt with the words marked. It says so when
// nothing holds them, and when the index was damaged and is being rebuilt. Nothing on it is
// requested until a link is followed.
QString SearchResultsPage(const QString& words, const SearchOutcome& outcome, const PageColours& colours);
