#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// What the user's copy of the dictionary last met of the installed dictionary, kept beside the
// copy as "<copy>.installed": the installed file's size and SHA-256. A package upgrade that
// changes the installed file shows as a record that no longer matches it.
struct InstalledStamp {
    qint64 size = 0;
    QByteArray sha256; // the raw 32 bytes
    bool operator==(const InstalledStamp&) const = default;
};

InstalledStamp StampOf(QByteArrayView installedBytes);

// The record's text: "size <bytes>\nsha256 <64 lower-case hex digits>\n".
QByteArray SerializeInstalledRecord(const InstalledStamp& stamp);
// The stamp of a record in exactly that form; nothing for any other bytes, which count as no
// record at all.
std::optional<InstalledStamp> ParseInstalledRecord(QByteArrayView bytes);

QString InstalledRecordPath(const QString& userCopy);
// The record beside `userCopy`; nothing when it is missing, unreadable or damaged.
std::optional<InstalledStamp> ReadInstalledRecord(const QString& userCopy);
[[nodiscard]] Status WriteInstalledRecord(const QString& userCopy, const InstalledStamp& stamp);
