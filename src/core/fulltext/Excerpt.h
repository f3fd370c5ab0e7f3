#pragma once

#include <QSet>
#include <QString>

// The part of a page's text that shows best why it was found, as HTML: the words of the query
// marked (<mark>), the rest escaped, "…" where the text goes on. `firstMatch` is the first marked
// stretch as the page writes it, which the page's own find then looks for.
struct Excerpt {
    QString html;
    QString firstMatch;
};

// `terms` are the query's terms as the index holds them: a folded word as written, or "Z" and
// its English stem. The excerpt is about `words` words long and holds the most of the terms.
Excerpt MarkedExcerpt(const QString& text, const QSet<QString>& terms, int words = 32);
