/*
 * Text helpers for keyword lookup: trimming spaces, putting text on one line, blanking control
 * characters, checking keywords that arrive as bytes, and two case-insensitive match tests.
 * KeywordFromOutside builds on TrimSpaces and OnOnePlainLine. Both match tests expect the caller
 * to have lower-cased the term or pattern.
 */
#include "core/lookup/modDict.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

QString TrimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString OnOneLine(const QString& text)
{
    // CR LF comes first in the alternation, so the pair becomes one space rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QString joined = text;
    return joined.replace(lineBreak, QStringLiteral(" "));
}

QString OnOnePlainLine(const QString& text)
{
    QString plain = OnOneLine(text);
    std::replace_if(
        plain.begin(), plain.end(), [](QChar c) { return c.category() == QChar::Other_Control; }, QLatin1Char(' '));
    return plain;
}

std::optional<QString> KeywordFromOutside(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString keyword = decoder.decode(bytes);
    // Comparing with OnOnePlainLine's result rejects any line break or control character, since
    // either would have become a space: "a", tab, "b" turns into "a b" and differs.
    if (decoder.hasError() || keyword.isEmpty() || keyword.size() > MostKeywordCharacters ||
        TrimSpaces(keyword).isEmpty() || OnOnePlainLine(keyword) != keyword)
        return std::nullopt;
    return keyword;
}

QString StripWildcards(const QString& text)
{
    QString stripped = text;
    stripped.remove(QLatin1Char('*'));
    return stripped;
}

bool ExactMatch(const QString& keyword, const QString& term)
{
    // A keyword shorter than the term cannot begin with it.
    if (keyword.size() < term.size())
        return false;
    return keyword.left(term.size()).toLower() == term;
}

bool WildcardMatch(const QString& keyword, const QString& pattern)
{
    if (keyword.isEmpty())
        return false;
    const QString lowered = keyword.toLower();
    // Lower-casing almost always keeps every character in its place, so one search of the
    // lowered keyword answers for every start position at once.
    if (lowered.size() == keyword.size())
        return lowered.contains(pattern);
    // When lower-casing changed the length, offsets in the lowered string no longer line up with
    // the keyword's, so each start position is lowered and compared on its own.
    for (qsizetype start = 0; start < keyword.size(); ++start) {
        if (keyword.mid(start, pattern.size()).toLower() == pattern)
            return true;
    }
    return false;
}
