#pragma once

#include <QRect>

// The windows were designed around the desktop's usual font: 9 points, 12 pixels high on a screen of
// 96 dots per inch. A user who chooses a larger font gets every designed place and size grown by as
// much, so that each text still fits where it stands; at the usual font nothing moves.
namespace fontscale {

constexpr double DesignedPoints = 9;
constexpr int DesignedPixels = 12;

// How many times the application font is the designed size in points: what each font the program
// chooses itself is multiplied by, so that it follows the user's.
double ofText();

// How many times the application font is as high on the screen as the designed one, and never
// below 1: what each designed place and size is multiplied by. A larger font through a higher
// font resolution counts too.
double ofPlaces();

// Designed twips to pixels on the screen, and back.
int pixels(int twips);
QRect pixels(int left, int top, int width, int height);
int twips(int pixels);

// A picture or a box measured in pixels at the designed font.
int scaled(int pixels);

} // namespace fontscale
