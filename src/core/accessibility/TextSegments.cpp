#include "core/accessibility/TextSegments.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

QTextBoundaryFinder::BoundaryType FinderTypeOf(TextUnit unit)
{
    if (unit == TextUnit::Character)
        return QTextBoundaryFinder::Grapheme;
    return unit == TextUnit::Word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence;
}

// Where the pieces meet, from 0 to the text's length. Between words only the ends of words
// count, so that the run of spaces and punctuation between two words is one piece. Each step
// moves forward, so the walk ends at the text's end whatever the finder reports.
QList<int> PieceBoundaries(const QString& text, TextUnit unit)
{
    QList<int> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    if (unit != TextUnit::Line) {
        QTextBoundaryFinder finder(FinderTypeOf(unit), text);
        constexpr auto WordEdge = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
        for (qsizetype previous = 0, next = finder.toNextBoundary(); next > previous && next < text.size();
             previous = next, next = finder.toNextBoundary()) {
            if (unit != TextUnit::Word || (finder.boundaryReasons() & WordEdge))
                boundaries.push_back(int(next));
        }
    }
    boundaries.push_back(int(text.size()));
    return boundaries;
}

// The index of the piece that starts at or before `offset`; at the text's end, the index of the
// end itself.
qsizetype PieceIndexAt(const QList<int>& boundaries, int offset)
{
    return std::upper_bound(boundaries.begin(), boundaries.end(), offset) - boundaries.begin() - 1;
}

bool IsInside(const QString& text, int offset) { return offset >= 0 && offset <= text.size(); }

} // namespace

TextSegment SegmentAt(const QString& text, int offset, TextUnit unit)
{
    if (!IsInside(text, offset))
        return {};
    const int length = int(text.size());
    if (unit == TextUnit::Line)
        return {0, length};
    const QList<int> boundaries = PieceBoundaries(text, unit);
    const qsizetype piece = PieceIndexAt(boundaries, offset);
    if (piece + 1 >= boundaries.size())
        return {length, length};
    return {boundaries[piece], boundaries[piece + 1]};
}

TextSegment SegmentBefore(const QString& text, int offset, TextUnit unit)
{
    if (!IsInside(text, offset))
        return {};
    const QList<int> boundaries = PieceBoundaries(text, unit);
    const qsizetype piece = unit == TextUnit::Line ? 0 : PieceIndexAt(boundaries, offset);
    if (piece == 0)
        return {0, 0};
    return {boundaries[piece - 1], boundaries[piece]};
}

TextSegment SegmentAfter(const QString& text, int offset, TextUnit unit)
{
    if (!IsInside(text, offset))
        return {};
    const int length = int(text.size());
    const QList<int> boundaries = PieceBoundaries(text, unit);
    const qsizetype piece = unit == TextUnit::Line ? 0 : PieceIndexAt(boundaries, offset);
    if (piece + 2 >= boundaries.size())
        return {length, length};
    return {boundaries[piece + 1], boundaries[piece + 2]};
}
