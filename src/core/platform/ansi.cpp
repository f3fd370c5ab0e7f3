/*
 * Maps between Windows-1252 codes and characters. Outside 0x80 to 0x9F a code and its character
 * share a number, and inside that range a 32-entry table gives the character. codeOf reverses
 * characterOf by searching the table.
 */
#include "core/platform/ansi.h"

#include <array>

namespace ansi {
namespace {

constexpr int FirstDiverging = 0x80;
constexpr int LastDiverging = 0x9F;

// Codes 0x80 to 0x9F, where Windows-1252 parts from Latin-1.
constexpr std::array<char16_t, LastDiverging - FirstDiverging + 1> Diverging = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

} // namespace

std::optional<int> codeOf(QChar character)
{
    const char16_t unicode = character.unicode();
    // A character from 0x80 to 0x9F is not taken as its own code; it has a code only if the table
    // holds it.
    if (unicode < FirstDiverging || (unicode > LastDiverging && unicode <= 0xFF))
        return unicode;
    for (std::size_t i = 0; i < Diverging.size(); ++i)
        if (Diverging[i] == unicode)
            return FirstDiverging + static_cast<int>(i);
    return std::nullopt;
}

QChar characterOf(int code)
{
    if (code >= FirstDiverging && code <= LastDiverging)
        return QChar(Diverging[static_cast<std::size_t>(code - FirstDiverging)]);
    return QChar(static_cast<char16_t>(code));
}

} // namespace ansi
