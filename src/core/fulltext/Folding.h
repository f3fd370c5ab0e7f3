#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A text as the search index sees it, and for each of its characters the place in the original
// text it came from, so that what is found in the one can be marked in the other.
struct FoldedText {
    QString text;
    QList<qsizetype> origin;
};

// Letter case and accents do not matter to a search: the text is decomposed (NFKD), its combining
// marks dropped and its letters lower-cased. The index and the query both pass through here.
FoldedText FoldWithOrigins(QStringView text);
QString FoldForSearch(QStringView text);
