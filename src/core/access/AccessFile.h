#pragma once

#include "core/access/AccessHeader.h"
#include "core/common/Status.h"
#include "core/dictionary/DictionaryFile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Reading Access (Jet 3 and Jet 4) databases, never writing them. Every read checks the
// database password first and refuses a file with a password other than the dictionary's.
// The rows come from mdbtools' libmdb, a C reader of untrusted files: the program itself reads
// Access files only through a child process (cardivex-dict import), so a fault here cannot
// take its window down.

struct AccessTable {
    QStringList columns;
    std::vector<std::vector<std::optional<QString>>> rows; // NULL is absent
};

// A date as Access stores it, days since 1899-12-30 with the time of day as the fraction (of a
// negative day too: -1.25 is 1899-12-29 06:00), in ISO 8601 to the second: "1974-09-21", or
// "1974-09-21T13:45:00" when it has a time. Nothing for a value outside the years 100 to 9999,
// which Access never stores.
std::optional<QString> AccessDateText(double days);

// The header, for `check`: the format and which of the three password cases the file is.
Status ReadAccessFileHeader(const QString& path, AccessHeader& header);

// The names of the file's own tables (not the system tables), in catalog order.
Status ListAccessTables(const QString& path, QStringList& tables);

// Every row of the table `name`, one of the file's own or a system table, found without regard
// to letter case; in table order, each value as text: Yes/No as 1 or 0, dates as AccessDateText
// writes them. Binary (OLE) columns are left empty.
Status ReadAccessTable(const QString& path, const QString& name, AccessTable& table);

// The rows of table tarot as dictionary rows: Key and Link must be there; a table without
// Names gives rows whose Names is NULL.
Status ReadAccessDictionary(const QString& path, std::vector<DictionaryRow>& rows);
