/*
 * Draws six 24 px pictures with QPainter, one per navigation key, and places a row of auto-raised
 * tool buttons on a bar. Each button takes the desktop theme's icon when it has one and the drawn
 * picture otherwise. Pictures, theme names and keys are matched by index, so all three lists must
 * stay in the same order.
 */
#include "views/NavigationButtons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <functional>

namespace {

constexpr int ImageSize = 24;
constexpr int ButtonWidth = 26; // six buttons end left of the banner label at 2400 twips
constexpr int ButtonHeight = 30;

// The desktop's own pictures for the buttons, in key order, where its icon theme has them.
const QStringList ThemeIconNames = {QStringLiteral("go-previous"),  QStringLiteral("go-next"),
                                    QStringLiteral("process-stop"), QStringLiteral("view-refresh"),
                                    QStringLiteral("go-home"),      QStringLiteral("edit-find")};

const QColor Green(40, 150, 60);
const QColor Red(200, 40, 40);
const QColor Blue(40, 100, 200);
const QColor Brown(150, 90, 40);

QPixmap draw(const std::function<void(QPainter&)>& picture)
{
    QPixmap image(ImageSize, ImageSize);
    // A fresh pixmap's contents are undefined, so it is cleared to transparent and only the drawn
    // shape shows.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    picture(painter);
    return image;
}

void arrow(QPainter& painter, bool pointsLeft)
{
    // A left-pointing arrow: the tip is at (3,12), the head reaches x = 12, and the shaft runs
    // from y 8 to 16 out to x = 21.
    QPolygonF shape({{3, 12}, {12, 3}, {12, 8}, {21, 8}, {21, 16}, {12, 16}, {12, 21}});
    if (!pointsLeft)
        shape = QTransform(-1, 0, 0, 1, ImageSize, 0).map(shape);
    painter.setPen(QPen(Green.darker(), 1));
    painter.setBrush(Green);
    painter.drawPolygon(shape);
}

void stopSign(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Red);
    painter.drawEllipse(QRectF(2, 2, 20, 20));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 8), QPointF(16, 16));
    painter.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void circularArrow(QPainter& painter)
{
    painter.setPen(QPen(Blue, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt angles count sixteenths of a degree. The arc starts at the top (90°) and sweeps 270°
    // anticlockwise, leaving the upper-right quarter open; the triangle drawn next sits at the
    // arc's start.
    painter.drawArc(QRectF(4, 4, 16, 16), 90 * 16, 270 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Blue);
    painter.drawPolygon(QPolygonF({{10, 0}, {17, 4}, {10, 8.5}}));
}

void house(QPainter& painter)
{
    painter.setPen(QPen(Brown.darker(), 1));
    painter.setBrush(Red);
    // The roof runs from (1,12) to (23,12) with its peak at (12,2). The wall below is 14 by 10,
    // and the door sits at its bottom centre.
    painter.drawPolygon(QPolygonF({{12, 2}, {23, 12}, {1, 12}}));
    painter.setBrush(QColor(240, 220, 170));
    painter.drawRect(QRectF(5, 12, 14, 10));
    painter.setBrush(Brown);
    painter.drawRect(QRectF(10, 15, 4, 7));
}

void magnifier(QPainter& painter)
{
    painter.setPen(QPen(QColor(90, 90, 90), 4, Qt::SolidLine, Qt::RoundCap));
    // The handle is painted first, so the lens's filled circle covers its inner round end.
    painter.drawLine(QPointF(15, 15), QPointF(21, 21));
    painter.setPen(QPen(QColor(60, 60, 60), 2.5));
    painter.setBrush(QColor(200, 230, 255));
    painter.drawEllipse(QRectF(3, 3, 13, 13));
}

} // namespace

QList<QPixmap> NavigationImages()
{
    // Left arrow, right arrow, stop, refresh, home and search: the order of NavigationKeys.
    return {draw([](QPainter& p) { arrow(p, true); }),
            draw([](QPainter& p) { arrow(p, false); }),
            draw(stopSign),
            draw(circularArrow),
            draw(house),
            draw(magnifier)};
}

QList<QToolButton*> AddNavigationButtons(QWidget* bar, const QList<QPixmap>& images)
{
    QList<QToolButton*> buttons;
    for (qsizetype n = 0; n < NavigationKeys.size(); ++n) {
        auto* button = new QToolButton(bar);
        button->setObjectName(NavigationKeys[n]);
        button->setToolTip(NavigationKeys[n]);
        // A button that shows only a picture is named for those who cannot see it.
        button->setAccessibleName(NavigationKeys[n]);
        // value() yields an empty name or an empty picture instead of failing when a list is
        // shorter than NavigationKeys.
        button->setIcon(QIcon::fromTheme(ThemeIconNames.value(n), QIcon(images.value(n))));
        button->setIconSize(QSize(ImageSize, ImageSize));
        // The button is drawn flat until the pointer hovers over it.
        button->setAutoRaise(true);
        // Buttons stand at x = 0, 26, …, 130 and end at 156 px. The vertical centring uses the
        // bar's height at call time, so the bar must already be sized.
        button->setGeometry(int(n) * ButtonWidth, (bar->height() - ButtonHeight) / 2, ButtonWidth, ButtonHeight);
        buttons << button;
    }
    return buttons;
}
