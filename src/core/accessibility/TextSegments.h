#pragma once

#include <QString>

// The pieces of a one-line text that a screen reader reads it by: a character, a word, a
// sentence, or the line as a whole. Offsets count UTF-16 units, as the text's own positions do.

enum class TextUnit {
    Character, // a character as the user sees it: a letter with its accents, an emoji, a space
    Word,      // a word, or the spaces and punctuation between two words
    Sentence,  // a sentence with the spaces after it
    Line,      // the whole text: a line edit holds one line and one paragraph
};

// A piece of the text from `start` up to, not including, `end`. An offset outside the text gives
// {-1, -1}; where there is no such piece (before the first, after the last) the piece is empty.
struct TextSegment {
    int start = -1;
    int end = -1;

    bool operator==(const TextSegment&) const = default;
};

// The piece that holds `offset` (0 to the text's length). At the end of the text there is none,
// except for a line, which the caret at its end is still on.
TextSegment SegmentAt(const QString& text, int offset, TextUnit unit);
// The piece just before the one that holds `offset`; at the end, the last piece.
TextSegment SegmentBefore(const QString& text, int offset, TextUnit unit);
// The piece just after the one that holds `offset`.
TextSegment SegmentAfter(const QString& text, int offset, TextUnit unit);
