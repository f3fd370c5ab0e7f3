#pragma once

#include "core/common/Status.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Connection;
struct sqlite3;
struct sqlite3_stmt;

constexpr int adOpenKeyset = 1;
constexpr int adLockOptimistic = 3;
constexpr int adCmdText = 1;

// The rows of one query, read whole when the recordset opens, so RecordCount is exact at once.
// A column value is absent (std::nullopt) when the database holds NULL there; that is distinct
// from an empty text.
class Recordset {
public:
    using Value = std::optional<QString>;

    Status Open(const QString& source, Connection& connection, int cursorType, int lockType, int options);

    qsizetype RecordCount() const { return qsizetype(m_rows.size()); }
    void MoveFirst() { m_current = 0; }
    void MoveNext() { ++m_current; }

    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // The result's column names, in result order.
    const QStringList& columns() const { return m_columns; }
    // The current row's value of a column, by name without regard to letter case.
    // Absent when the column does not exist, there is no current row, or the value is NULL.
    Value field(const QString& name) const;

    // Appending a row: AddNew, then setField for each column, then Update stores it.
    // The stored row joins the recordset as its last row and becomes the current one.
    void AddNew();
    void setField(const QString& name, const Value& value);
    Status Update();

private:
    int columnIndex(const QString& name) const;
    Status prepareInsert();

    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };

    Connection* m_connection = nullptr;
    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_columnByLowerName;
    std::vector<std::vector<Value>> m_rows;
    qsizetype m_current = 0;
    std::optional<std::vector<Value>> m_pending;
    // Prepared at the first Update and reused for every row stored after it.
    std::unique_ptr<sqlite3_stmt, Finalize> m_insert;
};

// What a user is told when a query on the file at `path` failed on `db`.
QString queryError(sqlite3* db, const QString& path, const QString& table);
