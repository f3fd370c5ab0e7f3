/*
 * Turns the application font into two factors: ofText for font sizes and ofPlaces for twip
 * layouts. Every twip conversion uses ofPlaces.
 */
#include "gui/platform/fontscale.h"

#include "core/platform/twips.h"

#include <QApplication>
#include <QFontInfo>
#include <algorithm>

namespace fontscale {

double ofText()
{
    const QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so the resolved size is taken from
    // QFontInfo instead.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    return points / DesignedPoints;
}

// A 16-pixel font gives 16 / 12 = 1.33, while a 10-pixel font gives 1, not 0.83.
double ofPlaces() { return std::max(1.0, double(QFontInfo(QApplication::font()).pixelSize()) / DesignedPixels); }

int pixels(int twips) { return twips::toPixels(twips, ofPlaces()); }

QRect pixels(int left, int top, int width, int height)
{
    return twips::toPixels(QRect(left, top, width, height), ofPlaces());
}

int twips(int pixels) { return twips::fromPixels(pixels, ofPlaces()); }

int scaled(int pixels) { return qRound(pixels * ofPlaces()); }

} // namespace fontscale
