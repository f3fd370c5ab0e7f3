#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// A keyword shown on a term page, with the Link that displays it (none when the row has none).
struct KeywordLink {
    QString keyword;
    std::optional<QString> link;
};

// Keywords listed on a term page: the first few of them, and how many there are in all.
struct KeywordLinks {
    QList<KeywordLink> shown;
    qsizetype count = 0;
};

// The keywords that match a term: the first few of them and how many there are in all; then
// those that have its words (a word of theirs begins with each word of the term) and do not
// match it.
struct TermMatches {
    QList<KeywordLink> shown;
    qsizetype count = 0;
    KeywordLinks withWords;
};

// The name of the page's link that searches the web for the term.
inline const QString TermPageSearchLink = QStringLiteral("web-search");

// A long list of matches is cut to this many on the page.
inline constexpr qsizetype TermPageMatchLimit = 50;

// The colours of the desktop's theme a page of ours is drawn in, as CSS colours ("#rrggbb").
struct PageColours {
    QString text;
    QString background;
    QString link;
    QString visitedLink;
};

// The style sheet of the pages of our own, in the desktop's colours.
QString OwnPageStyle(const PageColours& colours);

// The page the home view shows for a term that is neither a web address nor a keyword: the term,
// the keywords that match it and those that have its words, as links to their pages (when they
// are known), and a link that searches the web for it. Nothing on the page is requested until the user follows a link;
// only http and https Links become links.
QString TermPage(const QString& term, const std::optional<TermMatches>& matches, const PageColours& colours);

// The keywords a term page links to, by the address of the link; where two share a page, the
// first listed. Following one of these links displays its keyword.
QHash<QUrl, QString> TermPageKeywordLinks(const TermMatches& matches);
