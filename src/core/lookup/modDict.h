#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The term as the keyword panel compares it: leading and trailing spaces removed. Only the
// space character counts; tabs and other blanks are part of the term.
QString TrimSpaces(const QString& text);

// The text on one line: each line break (CR LF, CR, LF, or Unicode's line and paragraph
// separators) becomes one space, so that words on two lines stay two words.
QString OnOneLine(const QString& text);

// The text on one line of plain characters: OnOneLine, and each other control character (a tab,
// a NUL, ...) a space too.
QString OnOnePlainLine(const QString& text);

// A keyword as the program takes it from outside (a list stored between starts, another copy of
// the program): UTF-8, 1 to 256 characters, not only spaces, already on one plain line (the
// sending copy made it one with TermFromOutside). Nothing when the bytes are anything else.
std::optional<QString> KeywordFromOutside(QByteArrayView bytes);
constexpr qsizetype MostKeywordCharacters = 256;

// The text with every '*' removed. The asterisk matches nothing; it is simply deleted.
QString StripWildcards(const QString& text);

// Keywords that begin with `term` (already lower-cased), compared code by code after the
// keyword's first term-length characters are lower-cased.
bool ExactMatch(const QString& keyword, const QString& term);
// Keywords that hold `pattern` (already lower-cased) anywhere, in any letter case. An empty
// pattern matches every keyword that has at least one character.
bool WildcardMatch(const QString& keyword, const QString& pattern);

// What looking a keyword up found: the first row, in table order, whose Key lower-cased equals
// the term lower-cased.
struct LookupResult {
    bool found = false;
    std::optional<QString> link; // absent when the matching row has no Link
    QString keyword;             // the matching row's Key, as stored
};
