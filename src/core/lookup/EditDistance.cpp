/*
 * Computes the Levenshtein distance up to a small bound, with a cheap prefilter in front.
 * CharacterKindsOf and mayBeWithin compare lengths and the kinds of characters held, ruling texts
 * out before any measure. measure runs the bit-parallel algorithm for patterns of up to 64 code
 * points, and measureLong fills the plain table for longer ones. Both give up with bound + 1 once
 * the bound is certainly passed. The constructor fills m_kinds and m_asciiMatches, which
 * mayBeWithin and matchesOf read.
 */
#include "core/lookup/EditDistance.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

constexpr int WordBits = 64;

constexpr CharacterKinds kindOf(char32_t c)
{
    // Bits 0–25 are the lower-case letters, 26–35 the digits and 36 the space. Bit 37 takes
    // everything else, upper-case letters included.
    if (c >= U'a' && c <= U'z')
        return 1ULL << (c - U'a');
    if (c >= U'0' && c <= U'9')
        return 1ULL << (26 + (c - U'0'));
    if (c == U' ')
        return 1ULL << 36;
    return 1ULL << 37;
}

struct AsciiKinds {
    CharacterKinds kinds[128] = {};
    constexpr AsciiKinds()
    {
        // The table is built at compile time, one entry for each of the 128 ASCII codes.
        for (char32_t c = 0; c < 128; ++c)
            kinds[c] = kindOf(c);
    }
};
constexpr AsciiKinds KindOfAscii;

char32_t codeOf(char c) { return static_cast<unsigned char>(c); }
char32_t codeOf(char32_t c) { return c; }

} // namespace

CharacterKinds CharacterKindsOf(std::string_view utf8)
{
    CharacterKinds kinds = 0;
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte of a multi-byte character adds NonAscii and the catch-all kind 37, so "é" sets
        // both.
        kinds |= byte < 128 ? KindOfAscii.kinds[byte] : NonAscii | kindOf(U'\x80');
    }
    return kinds;
}

BoundedEditDistance::BoundedEditDistance(std::u32string_view pattern, int bound) : m_pattern(pattern), m_bound(bound)
{
    for (size_t i = 0; i < m_pattern.size(); ++i) {
        m_kinds |= kindOf(m_pattern[i]);
        // Only the first 64 positions get bits, the most one word holds. Non-ASCII pattern
        // characters are found by matchesOf scanning the pattern.
        if (m_pattern[i] < 128 && i < size_t(WordBits))
            m_asciiMatches[m_pattern[i]] |= 1ULL << i;
    }
}

bool BoundedEditDistance::mayBeWithin(std::size_t size, CharacterKinds kinds) const
{
    // NonAscii is cleared because it is no kind. The test then needs all three within the bound:
    // the length difference, the kinds the text lacks, and the kinds the pattern lacks. With
    // pattern "cat" and bound 1, "dog" lacks 3 kinds, so it returns false.
    kinds &= ~NonAscii;
    return std::abs(int(m_pattern.size()) - int(size)) <= m_bound && std::popcount(m_kinds & ~kinds) <= m_bound &&
           std::popcount(kinds & ~m_kinds) <= m_bound;
}

int BoundedEditDistance::to(std::u32string_view text) const { return measure(text); }

int BoundedEditDistance::toAscii(std::string_view text) const { return measure(text); }

std::uint64_t BoundedEditDistance::matchesOf(char32_t c) const
{
    if (c < 128)
        return m_asciiMatches[c];
    std::uint64_t matches = 0;
    for (size_t i = 0; i < m_pattern.size(); ++i) {
        if (m_pattern[i] == c)
            matches |= 1ULL << i;
    }
    return matches;
}

// Myers' bit-parallel algorithm, in Hyyrö's form for the distance between whole texts: one
// machine word holds a column of the distance table as its vertical differences, and each text
// character moves it one column on. `score` is the table's last row; each column still to come
// can lower it by one at most, so once it is past the bound by more than that, the text is.
template <class Text>
int BoundedEditDistance::measure(const Text& text) const
{
    const int patternSize = int(m_pattern.size());
    const int textSize = int(text.size());
    // The difference in length is already a lower bound on the distance.
    if (std::abs(patternSize - textSize) > m_bound)
        return m_bound + 1;
    if (patternSize == 0)
        return textSize;
    if (patternSize > WordBits)
        return measureLong(text);
    const std::uint64_t lastRow = 1ULL << (patternSize - 1);
    // Column 0 of the table counts 0..m down the pattern, so every vertical difference starts at
    // +1, and the score starts at m.
    std::uint64_t plusVertical = ~0ULL;
    std::uint64_t minusVertical = 0;
    int score = patternSize;
    for (int j = 0; j < textSize; ++j) {
        const std::uint64_t equal = matchesOf(codeOf(text[j]));
        const std::uint64_t crossVertical = equal | minusVertical;
        const std::uint64_t crossHorizontal = (((equal & plusVertical) + plusVertical) ^ plusVertical) | equal;
        std::uint64_t plusHorizontal = minusVertical | ~(crossHorizontal | plusVertical);
        std::uint64_t minusHorizontal = plusVertical & crossHorizontal;
        if (plusHorizontal & lastRow)
            ++score;
        else if (minusHorizontal & lastRow)
            --score;
        // With bound 1 and textSize 5, a score of 5 at j=1 can fall by at most 3 in the columns
        // left. That leaves 2, which is past 1, so the measure stops.
        if (score - (textSize - j - 1) > m_bound)
            return m_bound + 1;
        // A 1 is shifted in because the table's top row grows by one with each text character.
        plusHorizontal = (plusHorizontal << 1) | 1;
        minusHorizontal <<= 1;
        plusVertical = minusHorizontal | ~(crossVertical | plusHorizontal);
        minusVertical = plusHorizontal & crossVertical;
    }
    return std::min(score, m_bound + 1);
}

// Patterns longer than a machine word: the plain table, a row at a time.
template <class Text>
int BoundedEditDistance::measureLong(const Text& text) const
{
    std::vector<int> row(m_pattern.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t j = 0; j < size_t(text.size()); ++j) {
        int diagonal = row[0];
        // Row 0 of the table grows with each text character: j+1 deletions reach the empty
        // pattern.
        row[0] = int(j) + 1;
        int best = row[0];
        for (size_t i = 1; i <= m_pattern.size(); ++i) {
            const int substituted = diagonal + (m_pattern[i - 1] == codeOf(text[j]) ? 0 : 1);
            diagonal = row[i];
            row[i] = std::min({substituted, row[i] + 1, row[i - 1] + 1});
            best = std::min(best, row[i]);
        }
        // The smallest value in a row never falls in later rows, so once the whole row is past the
        // bound, the final distance is too.
        if (best > m_bound)
            return m_bound + 1;
    }
    return std::min(row.back(), m_bound + 1);
}
