#pragma once

#include <QColor>

class QImage;
class QPalette;
class QWidget;

// How far apart two colours stand for the eye, as readability guidelines measure it: from 1 (the
// same) to 21 (black on white).
namespace contrast {

// Text must stand this far from what it is drawn on; a picture or a control's outline this far.
constexpr double ForText = 4.5;
constexpr double ForShapes = 3;

double ratio(const QColor& one, const QColor& other);

// `colour` itself when it stands `atLeast` from `background`; otherwise the same hue made just
// lighter or darker enough, whichever way it can.
QColor readableOn(const QColor& colour, const QColor& background, double atLeast = ForText);

// What a control is drawn on: the nearest container that paints its background, else its window.
QColor backgroundBehind(const QWidget* control);

// How far a picture stands from `background`: the ratio that half of its solid pixels reach, so a
// thin dark outline round a pale picture counts for little.
double ofPicture(const QImage& picture, const QColor& background);

// A palette chosen for high contrast: its text and window colours near black and white.
bool isHighContrast(const QPalette& palette);

} // namespace contrast
