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
} // namespace twips
