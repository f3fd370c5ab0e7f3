#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What a file is before anything reads it: a regular file or not, an Access (Jet) database or one
// of ours. The program decides by this whether an update file goes to the tool's Access reader,
// without linking that reader itself.

// How many first bytes of a file IsAccessHeader needs.
constexpr qsizetype AccessSignatureSize = 20;

// Whether these first bytes of a file are those of an Access database.
bool IsAccessHeader(const QByteArray& firstBytes);

// Opens `path` for reading when it is a regular file (a link to one included). A pipe, a socket,
// a device or a folder is refused before it is opened for reading, so that nothing waits for a
// writer; the failure says so as a user reads it.
Status OpenRegularFile(QFile& file, const QString& path);
