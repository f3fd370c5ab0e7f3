/*
 * Converts twip geometry into pixels to place a control, and builds the shared Verdana face.
 */
#include "platform/controls.h"

#include "platform/twips.h"

#include <QWidget>

namespace controls {

void place(QWidget* control, int left, int top, int width, int height)
{
    // Each of the four values is truncated separately.
    control->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width),
                         twips::toPixels(height));
}

QFont verdana()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace controls
