#include "core/lookup/modDict.h"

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

QString StripWildcards(const QString& text)
{
    QString stripped = text;
    stripped.remove(QLatin1Char('*'));
    return stripped;
}

bool ExactMatch(const QString& keyword, const QString& term)
{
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
    for (qsizetype start = 0; start < keyword.size(); ++start) {
        if (keyword.mid(start, pattern.size()).toLower() == pattern)
            return true;
    }
    return false;
}

namespace {
template <class Match>
QStringList KeywordsThat(const QStringList& keywords, Match match)
{
    QStringList matches;
    for (const QString& keyword : keywords)
        if (match(keyword))
            matches << keyword;
    return matches;
}
} // namespace

QStringList ExactMatches(const QStringList& keywords, const QString& term)
{
    return KeywordsThat(keywords, [&term](const QString& keyword) { return ExactMatch(keyword, term); });
}

QStringList WildcardMatches(const QStringList& keywords, const QString& pattern)
{
    return KeywordsThat(keywords, [&pattern](const QString& keyword) { return WildcardMatch(keyword, pattern); });
}

LookupResult FindKeyword(Recordset& rows, const QString& term)
{
    const QString wanted = term.toLower();
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    for (qsizetype i = 0; i < rows.RecordCount(); ++i, rows.MoveNext()) {
        const Recordset::Value key = rows.field(QStringLiteral("Key"));
        if (key && key->toLower() == wanted)
            return {true, rows.field(QStringLiteral("Link"))};
    }
    return {};
}
