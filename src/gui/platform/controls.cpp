/*
 * Places and dresses controls. Each designed twip rectangle goes through place, which turns it
 * into pixels grown with the user's font by fontscale. Labels may then widen to fit their text.
 * Link labels get a colour made readable on whatever lies behind them. Option circles get a ring
 * drawn over what the style has painted.
 */
#include "gui/platform/controls.h"

#include "gui/platform/contrast.h"
#include "gui/platform/fontscale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QScreen>
#include <QWidget>

namespace controls {

void place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(fontscale::pixels(left, top, width, height));
}

void placeLabel(QLabel* label, int left, int top, int width, int height)
{
    place(label, left, top, width, height);
    // This only grows the label, per dimension: a designed box wider or taller than the text keeps
    // that size.
    label->resize(label->size().expandedTo(label->sizeHint()));
}

QFont verdana(qreal points, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points * fontscale::ofText());
    font.setBold(bold);
    return font;
}

void lookLikeLink(QLabel* link, QPalette::ColorRole colour, const QFont& face)
{
    // Inside the toolbar a label would otherwise take the toolbar's button-text colour.
    link->setForegroundRole(colour);
    QPalette palette = link->palette();
    // The background is looked up through the label's parents, so the label must already sit in
    // its container when this runs.
    palette.setColor(colour, contrast::readableOn(palette.color(colour), contrast::backgroundBehind(link)));
    link->setPalette(palette);
    QFont font = face;
    font.setUnderline(true);
    link->setFont(font);
    link->setCursor(Qt::PointingHandCursor);
}

void centreOnScreen(QWidget* window)
{
    // Without a primary screen the window stays where it is. Subtracting its own centre puts the
    // window's middle on the middle of the free area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

namespace {

class OptionRingStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorRadioButton)
            return;
        // The ring is the text colour at 60% opacity, painted after the base style so it lies on
        // top of its circle.
        QColor ring = option->palette.color(QPalette::WindowText);
        ring.setAlphaF(0.6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        // The rectangle is inset by half a pixel so the one-pixel antialiased pen falls inside the
        // indicator's rectangle instead of being clipped at its edges.
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};

} // namespace

void ringOptionCircle(QWidget* option)
{
    // One style for every option; it follows the application's own style.
    static OptionRingStyle* const style = new OptionRingStyle;
    option->setStyle(style);
}

} // namespace controls
