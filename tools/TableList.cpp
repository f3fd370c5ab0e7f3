/*
 * Lists the names of a file's own tables: ListTables hands an Access file to the Access reader and
 * queries any other file as SQLite.
 */
#include "TableList.h"

#include "core/access/AccessFile.h"
#include "core/dictionary/modDB.h"

namespace {

// SQLite's own tables (sqlite_sequence, sqlite_stat1) are none of the file's.
const QString OwnTablesQuery = QStringLiteral(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");

// The connection is opened read-only; the query excludes only names that begin with the literal
// "sqlite_" (the underscore is escaped so LIKE does not treat it as a wildcard), and ORDER BY
// rowid gives the order in which the tables were made.
Status listDictionaryTables(const QString& path, QStringList& tables)
{
    std::unique_ptr<Connection> connection;
    if (Status opened = OpenConnection(connection, path, OpenMode::ReadOnly); !opened)
        return opened;
    std::unique_ptr<Recordset> names;
    if (Status read = OpenRecordset(names, *connection, OwnTablesQuery); !read)
        return read;
    // `tables` is cleared only after the query has succeeded, so on a failure the caller's list is
    // left as it was.
    tables.clear();
    for (const Recordset& row : names->Rows())
        tables << row.field(0).value_or(QString());
    return Status::success();
}

} // namespace

Status ListTables(const QString& path, QStringList& tables)
{
    if (IsAccessFile(path))
        return ListAccessTables(path, tables);
    return listDictionaryTables(path, tables);
}
