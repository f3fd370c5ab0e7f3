#pragma once

#include "core/dictionary/Connection.h"
#include "core/dictionary/Recordset.h"

#include <QString>
#include <memory>

// The dictionary file, its password and table. Every reader and writer goes through
// OpenConnection and OpenRecordset; no connection outlives the handler that opened it.
inline const QString DataFileName = QStringLiteral("tarot.dll");
inline const QString DictionaryPassword = QStringLiteral("Tq8Wn4Lk2Rv7Yh5Zc3");
inline const QString DictionaryQuery = QStringLiteral("Select * from tarot");
// The table's columns with none of its rows: a check that the table is there, or a recordset to
// store new rows through.
inline const QString ColumnsOnlyQuery = DictionaryQuery + QStringLiteral(" limit 0");
inline const QString UpdateMarker = QStringLiteral("astro");

enum class OpenMode { ReadWrite, ReadOnly };

// The folder, "/", "tarot.dll", joined as they stand.
QString DataFilePathIn(const QString& folder);

// The dictionary file of the running program (see ChooseDataFile).
QString DataFilePath();

// Stores a new connection in `connection` before opening it, so a failed open still leaves it there.
Status OpenConnection(std::unique_ptr<Connection>& connection, const QString& path,
                      OpenMode mode = OpenMode::ReadWrite);
Status OpenRecordset(std::unique_ptr<Recordset>& recordset, Connection& connection, const QString& query);

// The per-event open sequence: the file at `path`, then "Select * from tarot" on it.
struct Dictionary {
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Recordset> rows;
};
Status OpenDictionary(Dictionary& dictionary, const QString& path, OpenMode mode = OpenMode::ReadWrite);

// Whether the file at `path` opens as a dictionary and holds table tarot, without reading its rows.
Status CheckDictionary(const QString& path);
