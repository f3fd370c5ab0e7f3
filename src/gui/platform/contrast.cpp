#include "gui/platform/contrast.h"

#include <QImage>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace contrast {

namespace {

// Only a pair within a shade of black and white stands this far apart; ordinary light themes, with
// their grey windows, stay below it.
constexpr double HighContrastPalette = 19;
// Pixels this opaque make a picture's shape; its soft edges do not.
constexpr int SolidAlpha = 128;

double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor withLightness(const QColor& colour, double lightness)
{
    const QColor hsl = colour.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF()).toRgb();
}

// The lightness nearest `colour`'s own, towards `extreme` (0 or 1), that stands `atLeast` from the
// background; the extreme itself when none does. Lightness moves luminance one way only, so the
// search halves the range each time.
QColor searchLightness(const QColor& colour, const QColor& background, double atLeast, double extreme)
{
    double reached = extreme;
    double missed = colour.toHsl().lightnessF();
    for (int step = 0; step < 16; ++step) {
        const double middle = (reached + missed) / 2;
        (ratio(withLightness(colour, middle), background) >= atLeast ? reached : missed) = middle;
    }
    return withLightness(colour, reached);
}

} // namespace

double ratio(const QColor& one, const QColor& other)
{
    const double first = luminance(one), second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& background, double atLeast)
{
    if (ratio(colour, background) >= atLeast)
        return colour;
    // Away from the background the way the colour already leans, unless only the other way reaches.
    const bool lighter = luminance(colour) >= luminance(background);
    const QColor leaning = searchLightness(colour, background, atLeast, lighter ? 1 : 0);
    if (ratio(leaning, background) >= atLeast)
        return leaning;
    return searchLightness(colour, background, atLeast, lighter ? 0 : 1);
}

QColor backgroundBehind(const QWidget* control)
{
    for (const QWidget* place = control; place; place = place->parentWidget()) {
        if (place->autoFillBackground() || place->isWindow())
            return place->palette().color(place->backgroundRole());
    }
    return {};
}

double ofPicture(const QImage& picture, const QColor& background)
{
    std::vector<double> ratios;
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor pixel = pixels.pixelColor(x, y);
            if (pixel.alpha() >= SolidAlpha)
                ratios.push_back(ratio(pixel, background));
        }
    }
    if (ratios.empty())
        return 1;
    const auto half = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), half, ratios.end());
    return *half;
}

bool isHighContrast(const QPalette& palette)
{
    return ratio(palette.color(QPalette::Window), palette.color(QPalette::WindowText)) >= HighContrastPalette;
}

} // namespace contrast
