/*
 * Keeps the main window's geometry as Base64 text and the zoom as a number in the settings store,
 * and refuses stored values that do not decode or that lie outside the offered zoom range.
 */
#include "core/shell/ViewSetting.h"

#include "core/platform/runtime.h"
#include "core/platform/settings.h"

namespace {

const QString Section = QStringLiteral("Window");
const QString GeometryKey = QStringLiteral("Geometry");
const QString ZoomKey = QStringLiteral("Zoom");

QString read(const QString& key) { return settings::read(runtime::executableName(), Section, key); }

Status write(const QString& key, const QString& value)
{
    return settings::write(runtime::executableName(), Section, key, value);
}

} // namespace

std::optional<QByteArray> StoredWindowGeometry()
{
    const QByteArray::FromBase64Result geometry =
        QByteArray::fromBase64Encoding(read(GeometryKey).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A missing entry reads as empty text and so gives nothing, just like one that is not Base64.
    if (!geometry || geometry.decoded.isEmpty())
        return std::nullopt;
    return geometry.decoded;
}

Status StoreWindowGeometry(const QByteArray& geometry)
{
    return write(GeometryKey, QString::fromLatin1(geometry.toBase64()));
}

std::optional<double> StoredZoom()
{
    bool number = false;
    const double zoom = read(ZoomKey).toDouble(&number);
    // The negated range test also turns away NaN, which no comparison admits.
    if (!number || !(zoom >= SmallestZoom && zoom <= LargestZoom))
        return std::nullopt;
    return zoom;
}

Status StoreZoom(double zoom) { return write(ZoomKey, QString::number(zoom)); }
