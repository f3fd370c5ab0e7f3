#pragma once

#include <QRect>

// Window geometry is designed in twips; the screen counts logical pixels.
namespace twips {
constexpr int PerPixel = 15;
constexpr int toPixels(int twips) { return twips / PerPixel; }
constexpr int fromPixels(int pixels) { return pixels * PerPixel; }
// A designed rectangle (left, top, width, height in twips) on the screen.
constexpr QRect toPixels(const QRect& designed)
{
    return {toPixels(designed.x()), toPixels(designed.y()), toPixels(designed.width()), toPixels(designed.height())};
}
} // namespace twips
