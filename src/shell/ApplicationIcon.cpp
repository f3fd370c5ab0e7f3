#include "shell/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QtMath>

namespace {

const QColor CardFace(88, 40, 120);
const QColor CardEdge(230, 180, 60);

QPolygonF star(const QPointF& centre, qreal outer, qreal inner)
{
    QPolygonF points;
    for (int corner = 0; corner < 10; ++corner) {
        const qreal radius = corner % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + corner * 36.0);
        points << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return points;
}

QPixmap card(int size)
{
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(CardEdge, 2));
    painter.setBrush(CardFace);
    painter.drawRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CardEdge);
    painter.drawPolygon(star(QPointF(16, 16), 8, 3.2));
    return image;
}

} // namespace

QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(card(size));
    return icon;
}
