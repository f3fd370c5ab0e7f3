#pragma once

// Window geometry is designed in twips; the screen counts logical pixels.
namespace twips {
constexpr int PerPixel = 15;
constexpr int toPixels(int twips) { return twips / PerPixel; }
constexpr int fromPixels(int pixels) { return pixels * PerPixel; }
} // namespace twips
