// A term from outside and the keywords it is looked for in, both any text: the word matches, the
// exact search and Find give what a walk over every keyword with the plain comparisons gives,
// whether the index narrows the walk or not.
#include "core/lookup/KeywordIndex.h"
#include "FuzzInput.h"

#include <algorithm>

namespace {

std::vector<std::string> wordsOf(const QString& text)
{
    const QByteArray lowered = text.toLower().toUtf8();
    return WordsOf(std::string_view(lowered.constData(), size_t(lowered.size())));
}

// Every word of `term` begins some word of `keyword`.
bool hasWordsOf(const QString& keyword, const std::vector<std::string>& term)
{
    const std::vector<std::string> words = wordsOf(keyword);
    return !term.empty() && std::all_of(term.begin(), term.end(), [&words](const std::string& wanted) {
        return std::any_of(words.begin(), words.end(),
                           [&wanted](const std::string& w) { return w.starts_with(wanted); });
    });
}

} // namespace

// The input's UTF-16 lines: the keywords, then the term. Plain keywords beside them let a rare
// word of the term narrow the walk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList keywords = inputUtf16(data, size).split(QLatin1Char('\n'));
    const QString term = keywords.takeLast();
    for (int n = 0; n < 64; ++n)
        keywords << QStringLiteral("Card %1 of the deck").arg(n);
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords);
    const std::vector<std::string> termWords = wordsOf(term);
    const QString lowered = term.toLower();
    std::vector<int> withWords, beginning;
    int equal = -1;
    // Each keyword as the index keeps it: a lone surrogate does not survive the trip through UTF-8.
    for (int row = 0; row < index.size(); ++row) {
        const QString keyword = index.keyword(row);
        if (hasWordsOf(keyword, termWords))
            withWords.push_back(row);
        if (ExactMatch(keyword, lowered))
            beginning.push_back(row);
        if (equal < 0 && keyword.toLower().toUtf8() == lowered.toUtf8())
            equal = row;
    }
    FUZZ_CHECK(index.WordMatches(term) == withWords);
    FUZZ_CHECK(index.ExactMatches(lowered) == beginning);
    const LookupResult found = index.Find(term);
    FUZZ_CHECK(found.found == (equal >= 0));
    FUZZ_CHECK(!found.found || found.keyword == index.keyword(equal));
    return 0;
}
