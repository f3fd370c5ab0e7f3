#include "core/lookup/WordIndex.h"

#include <QChar>

#include <algorithm>
#include <bit>

namespace {

bool isAsciiWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An accent written as a mark of its own belongs to the letter before it.
bool isWordCharacter(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

// The code point that begins at `at`, and in `length` how many bytes it takes. A broken sequence
// is one replacement character (no letter) for each byte that cannot start one.
char32_t codePointAt(std::string_view text, size_t at, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || lead >= 0xF8 || at + length > text.size()) {
        length = 1;
        return QChar::ReplacementCharacter;
    }
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            length = k;
            return QChar::ReplacementCharacter;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

// Calls `take` with each word of `text`, in order, as a view into `text`.
template <class Take>
void forEachWord(std::string_view text, Take take)
{
    size_t start = 0;
    bool inWord = false;
    for (size_t at = 0, length = 1; at < text.size(); at += length) {
        const auto lead = static_cast<unsigned char>(text[at]);
        length = 1;
        const bool wordCharacter = lead < 0x80 ? isAsciiWordByte(lead) : isWordCharacter(codePointAt(text, at, length));
        if (wordCharacter && !inWord)
            start = at;
        else if (!wordCharacter && inWord)
            take(text.substr(start, at - start));
        inWord = wordCharacter;
    }
    if (inWord)
        take(text.substr(start));
}

constexpr quint32 RowEnd = 0xFFFFFFFF;

// FNV-1a, spread over the high bits by a multiplication.
quint32 hashOf(std::string_view word)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (char c : word)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return quint32((hash * 0x9E3779B97F4A7C15ULL) >> 32);
}

// Gives each distinct word of one text a number, in the order the words are first met, and counts
// the rows that hold it. The words are views into the text, which no copy of them is made from.
class WordNumbers {
public:
    struct Word {
        quint32 start, size;
        quint32 rows = 0;
        quint32 lastRow = RowEnd;
    };

    explicit WordNumbers(std::string_view text) : m_text(text), m_slots(16) {}

    quint32 numberOf(std::string_view word)
    {
        const quint32 hash = hashOf(word);
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash & mask;
        for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const quint32 number = quint32(m_slots[slot]) - 1;
            if (quint32(m_slots[slot] >> 32) == hash && text(number) == word)
                return number;
        }
        m_words.push_back({quint32(word.data() - m_text.data()), quint32(word.size())});
        m_slots[slot] = quint64(hash) << 32 | quint64(m_words.size());
        if (m_words.size() * 4 > m_slots.size() * 3)
            grow();
        return quint32(m_words.size() - 1);
    }
    std::string_view text(quint32 number) const { return m_text.substr(m_words[number].start, m_words[number].size); }
    Word& operator[](quint32 number) { return m_words[number]; }
    const Word& operator[](quint32 number) const { return m_words[number]; }
    quint32 size() const { return quint32(m_words.size()); }
    // Once every word has its number, the table that found them is no longer needed.
    void forgetLookups() { std::vector<quint64>().swap(m_slots); }

private:
    // Each slot keeps its word's hash, so the table grows without a look at the words.
    void grow()
    {
        std::vector<quint64> grown(m_slots.size() * 2);
        const size_t mask = grown.size() - 1;
        for (quint64 entry : m_slots) {
            if (entry == 0)
                continue;
            size_t slot = (entry >> 32) & mask;
            while (grown[slot] != 0)
                slot = (slot + 1) & mask;
            grown[slot] = entry;
        }
        m_slots = std::move(grown);
    }

    std::string_view m_text;
    // Open addressing: 0 is a free slot, any other the word's hash above its number + 1. It starts
    // small, so that the growth is met by small texts too.
    std::vector<quint64> m_slots;
    std::vector<Word> m_words;
};

// Word numbers in the byte order of their words. The first eight bytes, read as one number, order
// nearly every word; words that share them are put in order by the rest.
std::vector<quint32> inByteOrder(const WordNumbers& numbers)
{
    std::vector<std::pair<quint64, quint32>> keyed(numbers.size());
    for (quint32 number = 0; number < numbers.size(); ++number) {
        const std::string_view word = numbers.text(number);
        quint64 key = 0;
        for (size_t i = 0; i < 8; ++i)
            key = key << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0);
        keyed[number] = {key, number};
    }
    // Words met in the order of their numbers ("9", "10", ... "99", "100") defeat the quick sort's
    // choice of pivot, which then falls back to a heap sort; a merge sort takes two thirds the time.
    std::stable_sort(keyed.begin(), keyed.end());
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end = std::find_if(run, keyed.end(), [run](const auto& k) { return k.first != run->first; });
        if (end - run > 1)
            std::sort(run, end, [&numbers](const auto& a, const auto& b) {
                return numbers.text(a.second) < numbers.text(b.second);
            });
        run = end;
    }
    std::vector<quint32> order(keyed.size());
    std::transform(keyed.begin(), keyed.end(), order.begin(), [](const auto& k) { return k.second; });
    return order;
}

// The first index in [from, to) where `past` holds, given that it holds from some index on.
template <class Past>
size_t firstWhere(size_t from, size_t to, Past past)
{
    while (from < to) {
        const size_t middle = from + (to - from) / 2;
        if (past(middle))
            to = middle;
        else
            from = middle + 1;
    }
    return from;
}

} // namespace

std::vector<std::string> WordsOf(std::string_view lowered)
{
    std::vector<std::string> words;
    forEachWord(lowered, [&words](std::string_view word) { words.emplace_back(word); });
    return words;
}

// One pass numbers the words and notes each row's distinct ones; the words are then put in byte
// order and each row is written into the runs of its words.
WordIndex WordIndex::Of(std::string_view lowered, const std::vector<quint32>& starts)
{
    WordNumbers numbers(lowered);
    std::vector<quint32> rowWords; // each row's word numbers, then RowEnd
    // A word takes at least one byte and one more to part it from the next.
    rowWords.reserve(lowered.size() / 2 + starts.size());
    for (quint32 row = 0; row + 1 < starts.size(); ++row) {
        forEachWord(lowered.substr(starts[row], starts[row + 1] - starts[row]), [&](std::string_view word) {
            const quint32 number = numbers.numberOf(word);
            WordNumbers::Word& seen = numbers[number];
            if (seen.lastRow == row)
                return;
            seen.lastRow = row;
            ++seen.rows;
            rowWords.push_back(number);
        });
        rowWords.push_back(RowEnd);
    }
    numbers.forgetLookups();

    WordIndex index;
    const std::vector<quint32> order = inByteOrder(numbers);
    size_t wordBytes = 0;
    for (quint32 number = 0; number < numbers.size(); ++number)
        wordBytes += numbers[number].size;
    index.m_words.reserve(wordBytes);
    index.m_wordStarts.reserve(order.size() + 1);
    index.m_rowStarts.reserve(order.size() + 1);
    for (quint32 number : order) {
        index.m_words.append(numbers.text(number));
        index.m_wordStarts.push_back(quint32(index.m_words.size()));
        const quint32 runStart = index.m_rowStarts.back();
        index.m_rowStarts.push_back(runStart + numbers[number].rows);
        numbers[number].lastRow = runStart; // now where its next row goes
    }
    index.m_rows.resize(index.m_rowStarts.back());
    quint32 row = 0;
    for (quint32 number : rowWords) {
        if (number == RowEnd)
            ++row;
        else
            index.m_rows[numbers[number].lastRow++] = row;
    }
    return index;
}

WordIndex::WordRange WordIndex::wordsBeginning(std::string_view prefix) const
{
    const size_t count = m_wordStarts.size() - 1;
    const size_t first = firstWhere(0, count, [&](size_t i) { return word(i) >= prefix; });
    return {first, firstWhere(first, count, [&](size_t i) { return !word(i).starts_with(prefix); })};
}

std::vector<int> WordIndex::RowsWithWordsBeginning(std::vector<std::string> words, int rowCount) const
{
    // A word of the term that begins another of its words asks for nothing that one does not. In
    // byte order such a word stands just before one it begins.
    std::sort(words.begin(), words.end());
    std::vector<WordRange> ranges;
    for (size_t i = 0; i < words.size(); ++i)
        if (i + 1 == words.size() || !words[i + 1].starts_with(words[i]))
            ranges.push_back(wordsBeginning(words[i]));
    if (ranges.empty())
        return {};
    // The rows of the rarest word are looked for among the others.
    std::sort(ranges.begin(), ranges.end(), [this](WordRange a, WordRange b) { return rowCountOf(a) < rowCountOf(b); });
    std::vector<int> rows = rowsOf(ranges.front(), rowCount);
    for (size_t k = 1; k < ranges.size() && !rows.empty(); ++k)
        keepRowsIn(rows, ranges[k], rowCount);
    return rows;
}

size_t WordIndex::MostRowsWithWordsBeginning(const std::vector<std::string>& words) const
{
    size_t most = m_rows.size();
    for (const std::string& word : words)
        most = std::min(most, rowCountOf(wordsBeginning(word)));
    return most;
}

// The rows of `range`, each once, in table order. One word's run is so already; the runs of several
// words may share rows.
std::vector<int> WordIndex::rowsOf(WordRange range, int rowCount) const
{
    std::vector<int> rows(m_rows.begin() + m_rowStarts[range.first], m_rows.begin() + m_rowStarts[range.end]);
    if (range.end - range.first <= 1)
        return rows;
    if (rows.size() < size_t(rowCount) / 16) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    const std::vector<quint64> marks = marksOf(range, rowCount);
    rows.clear();
    for (size_t b = 0; b < marks.size(); ++b)
        for (quint64 bits = marks[b]; bits != 0; bits &= bits - 1)
            rows.push_back(int(b * 64 + size_t(std::countr_zero(bits))));
    return rows;
}

// Keeps those of `rows` that some word of `range` holds. Looking each row up in every word's run
// costs some steps a row and word; marking the range's rows one bit a row costs a step a row of
// the range: the cheaper is taken.
void WordIndex::keepRowsIn(std::vector<int>& rows, WordRange range, int rowCount) const
{
    constexpr size_t LookUpSteps = 32;
    if (rows.size() * (range.end - range.first) * LookUpSteps < rowCountOf(range)) {
        std::erase_if(rows, [&](int row) {
            for (size_t w = range.first; w < range.end; ++w)
                if (std::binary_search(m_rows.begin() + m_rowStarts[w], m_rows.begin() + m_rowStarts[w + 1],
                                       quint32(row)))
                    return false;
            return true;
        });
        return;
    }
    const std::vector<quint64> marks = marksOf(range, rowCount);
    std::erase_if(rows, [&marks](int row) { return ((marks[size_t(row) / 64] >> (row % 64)) & 1) == 0; });
}

// One bit for each row, set for the rows of `range`.
std::vector<quint64> WordIndex::marksOf(WordRange range, int rowCount) const
{
    std::vector<quint64> marks(size_t(rowCount) / 64 + 1);
    for (quint32 at = m_rowStarts[range.first]; at < m_rowStarts[range.end]; ++at)
        marks[m_rows[at] / 64] |= quint64(1) << (m_rows[at] % 64);
    return marks;
}
