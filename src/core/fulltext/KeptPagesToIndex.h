#pragma once

#include "core/fulltext/SearchIndex.h"

#include <QList>
#include <QUrl>
#include <optional>

class KeywordIndex;

// A kept page as the search index takes it: its title and readable text, under `keyword`, the
// keyword whose Link `address` is. Nothing when the page is not kept or its copy is damaged.
std::optional<IndexedPage> KeptPageToIndex(const QUrl& address, const QString& keyword);

// Every kept page that a keyword of `index` leads to, under the first such keyword in table order:
// what the search index is made anew from. A kept page no keyword leads to any more is left out.
QList<IndexedPage> KeptPagesToIndex(const KeywordIndex& index);
