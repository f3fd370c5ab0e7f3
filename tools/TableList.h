#pragma once

#include "core/common/Status.h"

#include <QString>
#include <QStringList>

// The names of a file's own tables, in the order they were made: an Access file's, or a
// dictionary or update file's of ours.
Status ListTables(const QString& path, QStringList& tables);
