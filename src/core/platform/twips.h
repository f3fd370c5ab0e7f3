#pragma once

#include <QRect>

// Window geometry is designed in twips; the screen counts logical pixels.
namespace twips {
constexpr int PerPixel = 15;
constexpr int toPixels(int twips) { return twips / PerPixel; }
constexpr int fromPixels(int pixels) { return pixels * PerPixel; }
// A control's place, designed as left, top, width and height in twips.
inline QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

inline QRect toPixels(const QRect& designed)
{
    return toPixels(designed.x(), designed.y(), designed.width(), designed.height());
}

// The same lengths drawn `scale` times as large, for a font larger than the designed one. At scale 1
// they truncate to whole pixels as the designed places always have; scaled ones round, so that a
// length read back from the screen and drawn again lands on the pixel it came from.
inline int toPixels(int twips, double scale) { return scale == 1 ? toPixels(twips) : qRound(twips * scale / PerPixel); }

inline int fromPixels(int pixels, double scale)
{
    return scale == 1 ? fromPixels(pixels) : qRound(pixels * PerPixel / scale);
}

inline QRect toPixels(const QRect& designed, double scale)
{
    return QRect(toPixels(designed.x(), scale), toPixels(designed.y(), scale), toPixels(designed.width(), scale),
                 toPixels(designed.height(), scale));
}
} // namespace twips
