#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which kinds of character a lower-cased text holds, one bit a kind: each letter, each digit, the
// space, and one kind for all else. An edit adds or removes at most one kind, so two
// texts whose kinds differ in more places than the bound are further apart than it. A text with
// a character beyond ASCII also carries NonAscii, which is no kind.
using CharacterKinds = std::uint64_t;
constexpr CharacterKinds NonAscii = 1ULL << 63;
CharacterKinds CharacterKindsOf(std::string_view utf8);

// The edit distance (Levenshtein: one insertion, deletion or substitution a step) between two
// texts, each a sequence of code points. Only distances up to a small bound matter to the
// "did you mean" list, so the measure gives up once it knows the bound is passed.
class BoundedEditDistance {
public:
    // Prepares the measure from `pattern`, for distances up to `bound`.
    BoundedEditDistance(std::u32string_view pattern, int bound);

    // False when a text of `size` code points holding `kinds` is surely past the bound: a glance
    // that settles most texts far from the pattern without the full measure.
    bool mayBeWithin(std::size_t size, CharacterKinds kinds) const;
    // The distance from the pattern to `text`, or bound + 1 when it is larger than the bound.
    int to(std::u32string_view text) const;
    // The same for a text of ASCII bytes, read without conversion.
    int toAscii(std::string_view text) const;

private:
    template <class Text>
    int measure(const Text& text) const;
    template <class Text>
    int measureLong(const Text& text) const;
    std::uint64_t matchesOf(char32_t c) const;

    std::u32string m_pattern;
    int m_bound;
    CharacterKinds m_kinds = 0;
    // For each ASCII character, the pattern's positions that hold it, one bit each.
    std::uint64_t m_asciiMatches[128] = {};
};
