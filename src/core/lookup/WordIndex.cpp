#include "core/lookup/WordIndex.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <functional>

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

// Gives each distinct word of one text a number, in the order the words are first met. The words
// are views into the text, which no copy of them is made from.
class WordNumbers {
public:
    explicit WordNumbers(std::string_view text) : m_text(text), m_slots(1024) {}

    quint32 numberOf(std::string_view word)
    {
        if ((m_starts.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t slot = slotOf(word);
        if (m_slots[slot] != 0)
            return m_slots[slot] - 1;
        m_starts.push_back(quint32(word.data() - m_text.data()));
        m_sizes.push_back(quint32(word.size()));
        m_slots[slot] = quint32(m_starts.size());
        return m_slots[slot] - 1;
    }
    std::string_view word(quint32 number) const { return m_text.substr(m_starts[number], m_sizes[number]); }
    quint32 size() const { return quint32(m_starts.size()); }

private:
    size_t slotOf(std::string_view word) const
    {
        size_t slot = std::hash<std::string_view>()(word) & (m_slots.size() - 1);
        while (m_slots[slot] != 0 && this->word(m_slots[slot] - 1) != word)
            slot = (slot + 1) & (m_slots.size() - 1);
        return slot;
    }
    void grow()
    {
        m_slots.assign(m_slots.size() * 2, 0);
        for (quint32 number = 0; number < size(); ++number)
            m_slots[slotOf(word(number))] = number + 1;
    }

    std::string_view m_text;
    // Open addressing: 0 is a free slot, any other value a word's number + 1.
    std::vector<quint32> m_slots;
    std::vector<quint32> m_starts, m_sizes;
};

// Word numbers in the byte order of their words. The first eight bytes, read as one number,
// settle nearly every comparison without a look at the text.
std::vector<quint32> inByteOrder(const WordNumbers& numbers)
{
    std::vector<std::pair<quint64, quint32>> keyed(numbers.size());
    for (quint32 number = 0; number < numbers.size(); ++number) {
        const std::string_view word = numbers.word(number);
        quint64 key = 0;
        for (size_t i = 0; i < 8; ++i)
            key = key << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0);
        keyed[number] = {key, number};
    }
    std::sort(keyed.begin(), keyed.end(), [&numbers](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : numbers.word(a.second) < numbers.word(b.second);
    });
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

constexpr quint32 RowEnd = 0xFFFFFFFF;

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
    std::vector<quint32> rowsOf;   // by word number: how many rows hold it
    std::vector<quint32> lastRow;  // by word number: the last row that held it
    std::vector<quint32> rowWords; // each row's word numbers, then RowEnd
    // A word takes at least one byte and one more to part it from the next.
    rowWords.reserve(lowered.size() / 2 + starts.size());
    for (quint32 row = 0; row + 1 < starts.size(); ++row) {
        forEachWord(lowered.substr(starts[row], starts[row + 1] - starts[row]), [&](std::string_view word) {
            const quint32 number = numbers.numberOf(word);
            if (number == rowsOf.size()) {
                rowsOf.push_back(0);
                lastRow.push_back(RowEnd);
            }
            if (lastRow[number] == row)
                return;
            lastRow[number] = row;
            ++rowsOf[number];
            rowWords.push_back(number);
        });
        rowWords.push_back(RowEnd);
    }
    lastRow = {};

    WordIndex index;
    const std::vector<quint32> order = inByteOrder(numbers);
    std::vector<quint32>& nextRowAt = rowsOf; // by word number, once the runs are laid out
    size_t wordBytes = 0;
    for (quint32 number = 0; number < numbers.size(); ++number)
        wordBytes += numbers.word(number).size();
    index.m_words.reserve(wordBytes);
    index.m_wordStarts.reserve(order.size() + 1);
    index.m_rowStarts.reserve(order.size() + 1);
    for (quint32 number : order) {
        index.m_words.append(numbers.word(number));
        index.m_wordStarts.push_back(quint32(index.m_words.size()));
        const quint32 runStart = index.m_rowStarts.back();
        index.m_rowStarts.push_back(runStart + rowsOf[number]);
        nextRowAt[number] = runStart;
    }
    index.m_rows.resize(index.m_rowStarts.back());
    quint32 row = 0;
    for (quint32 number : rowWords) {
        if (number == RowEnd)
            ++row;
        else
            index.m_rows[nextRowAt[number]++] = row;
    }
    return index;
}

WordIndex::Postings WordIndex::postingsOfWordsBeginning(std::string_view prefix) const
{
    const size_t count = m_wordStarts.size() - 1;
    const size_t first = firstWhere(0, count, [&](size_t i) { return word(i) >= prefix; });
    const size_t end = firstWhere(first, count, [&](size_t i) { return !word(i).starts_with(prefix); });
    return {m_rowStarts[first], m_rowStarts[end]};
}

std::vector<int> WordIndex::RowsWithWordsBeginning(std::vector<std::string> words, int rowCount) const
{
    // A word of the term that begins another of its words asks for nothing that one does not. In
    // byte order such a word stands just before one it begins.
    std::sort(words.begin(), words.end());
    std::vector<Postings> postings;
    for (size_t i = 0; i < words.size(); ++i)
        if (i + 1 == words.size() || !words[i + 1].starts_with(words[i]))
            postings.push_back(postingsOfWordsBeginning(words[i]));
    const auto fewest = std::min_element(postings.begin(), postings.end(),
                                         [](const Postings& a, const Postings& b) { return a.size() < b.size(); });
    if (fewest == postings.end() || fewest->size() == 0)
        return {};
    return rowsIn(postings, rowCount);
}

// The rows found in every one of `postings`. Each is the rows of several words, which may share
// rows, so the rows are marked one bit a row: the marks come out once each and in table order.
std::vector<int> WordIndex::rowsIn(const std::vector<Postings>& postings, int rowCount) const
{
    const size_t blocks = size_t(rowCount) / 64 + 1;
    std::vector<quint64> found(blocks), also;
    const auto mark = [this](std::vector<quint64>& marks, Postings rows) {
        for (quint32 at = rows.begin; at < rows.end; ++at)
            marks[m_rows[at] / 64] |= quint64(1) << (m_rows[at] % 64);
    };
    mark(found, postings.front());
    for (size_t k = 1; k < postings.size(); ++k) {
        also.assign(blocks, 0);
        mark(also, postings[k]);
        for (size_t b = 0; b < blocks; ++b)
            found[b] &= also[b];
    }
    std::vector<int> rows;
    for (size_t b = 0; b < blocks; ++b)
        for (quint64 bits = found[b]; bits != 0; bits &= bits - 1)
            rows.push_back(int(b * 64 + size_t(std::countr_zero(bits))));
    return rows;
}

size_t WordIndex::memoryBytes() const
{
    return m_words.capacity() +
           sizeof(quint32) * (m_wordStarts.capacity() + m_rowStarts.capacity() + m_rows.capacity());
}
