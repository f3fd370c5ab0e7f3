#include "core/dictionary/InstalledRecord.h"

#include "core/platform/keptfile.h"

#include <QCryptographicHash>
#include <QList>

namespace {

constexpr qsizetype Sha256Size = 32;
// Far more than a record in its one form can take.
constexpr qint64 MostRecordBytes = 4096;

const QByteArray SizeLabel = QByteArrayLiteral("size ");
const QByteArray HashLabel = QByteArrayLiteral("sha256 ");

// The text after `label` on `line`, or nothing when the line does not start with it.
std::optional<QByteArray> valueAfter(const QByteArray& line, const QByteArray& label)
{
    if (!line.startsWith(label))
        return std::nullopt;
    return line.mid(label.size());
}

} // namespace

InstalledStamp StampOf(QByteArrayView installedBytes)
{
    return {installedBytes.size(), QCryptographicHash::hash(installedBytes, QCryptographicHash::Sha256)};
}

QByteArray SerializeInstalledRecord(const InstalledStamp& stamp)
{
    return SizeLabel + QByteArray::number(stamp.size) + '\n' + HashLabel + stamp.sha256.toHex() + '\n';
}

// Read loosely, then taken only when it is written back to the same bytes, so that a record in
// any form but the one this program writes counts as none.
std::optional<InstalledStamp> ParseInstalledRecord(QByteArrayView bytes)
{
    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    if (lines.size() != 3)
        return std::nullopt;
    const std::optional<QByteArray> size = valueAfter(lines[0], SizeLabel);
    const std::optional<QByteArray> hash = valueAfter(lines[1], HashLabel);
    if (!size || !hash)
        return std::nullopt;
    bool ok = false;
    InstalledStamp stamp{size->toLongLong(&ok), QByteArray::fromHex(*hash)};
    if (!ok || stamp.size < 0 || stamp.sha256.size() != Sha256Size || SerializeInstalledRecord(stamp) != bytes)
        return std::nullopt;
    return stamp;
}

QString InstalledRecordPath(const QString& userCopy) { return userCopy + QStringLiteral(".installed"); }

std::optional<InstalledStamp> ReadInstalledRecord(const QString& userCopy)
{
    const keptfile::Contents record = keptfile::Read(InstalledRecordPath(userCopy), MostRecordBytes);
    if (record.missing || !record.problem.isEmpty())
        return std::nullopt;
    return ParseInstalledRecord(record.bytes);
}

Status WriteInstalledRecord(const QString& userCopy, const InstalledStamp& stamp)
{
    return keptfile::Write(InstalledRecordPath(userCopy), SerializeInstalledRecord(stamp));
}
