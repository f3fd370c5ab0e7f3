#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The part of a page's text that shows best why it was found, as HTML: the words of the query
// marked (<mark>), the rest escaped, "…" where the text goes on. `firstMatch` is the first marked
// stretch as the page writes it, which the page's own find then looks for.
struct Excerpt {
    QString html;
    QString firstMatch;
};

// The terms of a query as the index holds them: a folded word as written, or "Z" and its English
// stem. It tells which term a word of a page stands for, and remembers the words it has seen, as
// the pages of one query share most of theirs.
class QueryTerms {
public:
    explicit QueryTerms(QSet<QString> terms);
    // The term `folded` matches, or an empty text.
    QString termOf(const QString& folded) const;

private:
    QSet<QString> m_terms;
    // A word and its stem begin alike: a word no term begins as needs no stemming.
    QString m_initials;
    mutable QHash<QString, QString> m_seen;
};

// The excerpt of `text` about `words` words long that holds the most of the terms.
Excerpt MarkedExcerpt(const QString& text, const QueryTerms& terms, int words = 32);
