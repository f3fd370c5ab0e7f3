/*
 * Chooses and marks the excerpt that a search result shows. The text is folded the way the index
 * folds it and split into words, each mapped back to its place in the original and tagged through
 * QueryTerms with the query term it stands for. A window slid over the words picks the run with
 * the most terms. MarkedExcerpt then writes that run as escaped HTML, with matched stretches
 * inside <mark>.
 */
#include "core/fulltext/Excerpt.h"

#include "core/fulltext/Folding.h"

#include <QList>
#include <QRegularExpression>
#include <xapian.h>

namespace {

struct Word {
    qsizetype start; // in the original text
    qsizetype end;
    QString term; // the query term it matches, empty when none
};

// The words of the text as the index splits them: runs of letters and digits.
QList<Word> wordsOf(const QString& text, const QueryTerms& terms)
{
    const FoldedText folded = FoldWithOrigins(text);
    // The original place just past a word: the origin of the folded character after it, or the
    // text's end when the word ends the folded text.
    const auto originalEnd = [&](qsizetype foldedEnd) {
        return foldedEnd < folded.origin.size() ? folded.origin[foldedEnd] : text.size();
    };
    QList<Word> words;
    for (qsizetype at = 0; at < folded.text.size();) {
        if (!folded.text[at].isLetterOrNumber()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < folded.text.size() && folded.text[end].isLetterOrNumber())
            ++end;
        // The term lookup gets the folded word, while start and end point into the original text.
        words.append({folded.origin[at], originalEnd(end), terms.termOf(folded.text.mid(at, end - at))});
        at = end;
    }
    return words;
}

// The first of the `length` words that hold the most different terms, then the most matches: a
// window slid over the words, counting the terms inside it.
qsizetype bestStart(const QList<Word>& words, qsizetype length)
{
    QHash<QString, int> inside;
    std::pair<qsizetype, qsizetype> score{0, 0}; // different terms, matches
    const auto count = [&](const Word& word, int step) {
        if (word.term.isEmpty())
            return;
        int& times = inside[word.term];
        // Adding a term not yet inside counts one more different term; removing its last
        // occurrence counts one fewer. With times 1 and step -1 this gives 0 - 1 = -1, and with
        // times 2 it gives 0.
        score.first += (times == 0) - (times + step == 0);
        times += step;
        score.second += step;
    };
    // With fewer words than the window, all of them are counted, the sliding loop never runs, and
    // the start stays 0.
    for (qsizetype i = 0; i < std::min(length, words.size()); ++i)
        count(words[i], 1);
    qsizetype best = 0;
    std::pair<qsizetype, qsizetype> bestScore = score;
    for (qsizetype start = 1; start + length <= words.size(); ++start) {
        count(words[start - 1], -1);
        count(words[start + length - 1], 1);
        // Pairs compare different terms first, then matches; only a strictly better score moves
        // the start, so the earliest of equal windows wins.
        if (score > bestScore) {
            bestScore = score;
            best = start;
        }
    }
    return best;
}

bool joined(const QString& text, const Word& before, const Word& after)
{
    const QStringView between = QStringView(text).mid(before.end, after.start - before.end).trimmed();
    // "cat dog" and "cat - dog" are joined, while "cat, dog" is not.
    return between.isEmpty() || between == QLatin1StringView("-");
}

QString plain(QStringView text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Runs of white space, line breaks among them, become one space before the text is escaped for
    // HTML.
    return text.toString().replace(space, QStringLiteral(" ")).toHtmlEscaped();
}

} // namespace

QueryTerms::QueryTerms(QSet<QString> terms) : m_terms(std::move(terms))
{
    for (const QString& term : std::as_const(m_terms)) {
        // A stem term begins with "Z", so its initial is the character after that.
        const QStringView word = term.startsWith(QLatin1Char('Z')) ? QStringView(term).mid(1) : QStringView(term);
        if (!word.isEmpty() && !m_initials.contains(word.front()))
            m_initials += word.front();
    }
}

QString QueryTerms::termOf(const QString& folded) const
{
    // A word whose first character no term starts with can match neither as written nor by stem,
    // so it skips the cache and the stemmer.
    if (folded.isEmpty() || !m_initials.contains(folded.front()))
        return {};
    if (const auto seen = m_seen.constFind(folded); seen != m_seen.cend())
        return *seen;
    static const Xapian::Stem stem("english");
    const QString stemmed = QLatin1Char('Z') + QString::fromStdString(stem(folded.toStdString()));
    // The word as written wins over its stem: "runs" against terms {"Zrun"} is not itself a term,
    // stems to "Zrun", and returns that.
    const QString term = m_terms.contains(folded) ? folded : m_terms.contains(stemmed) ? stemmed : QString();
    // Misses are cached too, as empty text.
    m_seen.insert(folded, term);
    return term;
}

Excerpt MarkedExcerpt(const QString& text, const QueryTerms& terms, int length)
{
    const QList<Word> words = wordsOf(text, terms);
    if (words.isEmpty())
        return {};
    const qsizetype first = bestStart(words, length);
    // With 100 words, a length of 32 and a best start of 40, the words written are 40 to 71.
    const qsizetype last = std::min(first + length, words.size()) - 1;
    Excerpt excerpt;
    // A leading "…" only when the window does not start at the first word; text before the
    // window's first word is never written.
    excerpt.html = first > 0 ? QStringLiteral("\u2026") : QString();
    qsizetype written = words[first].start;
    for (qsizetype i = first; i <= last; ++i) {
        if (words[i].term.isEmpty())
            continue;
        // Matched words with only spaces or a hyphen between them, as in a phrase, are one stretch.
        qsizetype end = i;
        // Stops at the window's last word, at an unmatched word, or at a gap that holds more than
        // spaces or a hyphen.
        while (end < last && !words[end + 1].term.isEmpty() && joined(text, words[end], words[end + 1]))
            ++end;
        const QStringView stretch = QStringView(text).mid(words[i].start, words[end].end - words[i].start);
        excerpt.html += plain(QStringView(text).mid(written, words[i].start - written)) + QStringLiteral("<mark>") +
                        plain(stretch) + QStringLiteral("</mark>");
        if (excerpt.firstMatch.isEmpty())
            excerpt.firstMatch = stretch.toString().simplified();
        // Writing resumes after the stretch, and the loop skips the words the stretch took in.
        written = words[end].end;
        i = end;
    }
    // The stop after the text's last word is its own.
    const bool toTheEnd = last + 1 == words.size();
    // When the window holds the text's last word, everything to the text's end follows; otherwise
    // writing stops at the window's last word and a "…" is added.
    excerpt.html += plain(QStringView(text).mid(written, (toTheEnd ? text.size() : words[last].end) - written));
    if (!toTheEnd)
        excerpt.html += QStringLiteral("\u2026");
    return excerpt;
}
