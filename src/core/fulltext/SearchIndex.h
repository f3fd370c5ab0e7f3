#pragma once

#include "core/common/Status.h"

#include <QList>
#include <QString>
#include <atomic>

// A kept page's text, as the search index takes it in.
struct IndexedPage {
    QString address; // the one page an address names: a page added again replaces its earlier text
    QString keyword;
    QString title;
    QString text;
};

// A page that holds the words asked for, best first. The excerpt is HTML with the words marked;
// `findText` is its first marked stretch as the page writes it.
struct SearchResult {
    QString keyword;
    QString address;
    QString title;
    QString excerptHtml;
    QString findText;
    double rank = 0;
};

struct SearchOutcome {
    QList<SearchResult> results;
    // How many pages hold the words in all, and whether that is a count or Xapian's estimate.
    qsizetype matches = 0;
    bool matchesEstimated = false;
    // An index that cannot be read: it should be rebuilt from the kept pages.
    bool damaged = false;
};

// The index of the kept pages' texts in a folder of its own. Letter case and accents are folded
// away, words are matched by their English stem, a quoted stretch is a phrase; the best matches
// come first. One thread writes (a worker), any thread may search.
class SearchIndex {
public:
    explicit SearchIndex(QString folder);

    const QString& folder() const { return m_folder; }
    // Whether there is an index to search at all, damaged or not.
    bool Exists() const;

    [[nodiscard]] Status AddPages(const QList<IndexedPage>& pages);
    [[nodiscard]] Status AddPage(const IndexedPage& page) { return AddPages({page}); }
    // Builds the index anew from `pages` beside the old one, which it then replaces whole. Once
    // `stop` is set it ends before the next page and the old index stays.
    [[nodiscard]] Status Rebuild(const QList<IndexedPage>& pages, const std::atomic<bool>* stop = nullptr);

    // At most `most` pages that hold `query`. A missing index finds nothing.
    SearchOutcome Search(const QString& query, int most) const;

private:
    QString m_folder;
};
