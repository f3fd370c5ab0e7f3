#include "gui/platform/controls.h"

#include "core/platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace controls {

void place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(twips::toPixels(left, top, width, height));
}

QFont verdana(qreal points, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace controls
