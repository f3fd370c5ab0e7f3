#pragma once

#include "core/common/Status.h"
#include "core/dictionary/Recordset.h"

#include <QStringList>

// Every keyword of an open recordset, in table order, exactly as stored. A row whose keyword
// has no value is skipped.
QStringList AllKeywords(Recordset& rows);

// Opens the dictionary at `path` and reads every keyword in table order.
Status ReadAllKeywords(const QString& path, QStringList& keywords);
