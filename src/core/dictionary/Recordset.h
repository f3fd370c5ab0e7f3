#pragma once

#include "core/common/Status.h"
#include "core/dictionary/Statement.h"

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

    class RowRange;
    // Every row from the first, each made the current row in turn, so a walk reads
    // `for (const Recordset& row : rows.Rows()) … row.field("Key") …`.
    RowRange Rows();

    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // A column's place in the result, by name without regard to letter case; -1 when there is no
    // such column. A walk over many rows looks its columns up once and reads them by place.
    int columnIndex(const QString& name) const;
    // The result's column names, in result order.
    const QStringList& columns() const { return m_columns; }
    // The current row's value of a column, by name or by place.
    // Absent when the column does not exist, there is no current row, or the value is NULL.
    Value field(const QString& name) const { return field(columnIndex(name)); }
    Value field(int column) const;

    // Appending a row: AddNew, then setField for each column, then Update stores it.
    // The stored row joins the recordset as its last row and becomes the current one.
    void AddNew();
    void setField(const QString& name, const Value& value) { setField(columnIndex(name), value); }
    void setField(int column, const Value& value);
    Status Update();

private:
    Status prepareInsert();

    Connection* m_connection = nullptr;
    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_columnByLowerName;
    std::vector<std::vector<Value>> m_rows;
    qsizetype m_current = 0;
    std::optional<std::vector<Value>> m_pending;
    // Prepared at the first Update and reused for every row stored after it.
    Statement m_insert;
};

class Recordset::RowRange {
public:
    class iterator {
    public:
        iterator(Recordset& rows, qsizetype row) : m_rows(&rows), m_row(row) {}
        Recordset& operator*() const { return *m_rows; }
        iterator& operator++()
        {
            m_rows->MoveNext();
            ++m_row;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_row != other.m_row; }

    private:
        Recordset* m_rows;
        qsizetype m_row;
    };

    explicit RowRange(Recordset& rows) : m_rows(rows) {}
    iterator begin()
    {
        m_rows.MoveFirst();
        return iterator(m_rows, 0);
    }
    iterator end() { return iterator(m_rows, m_rows.RecordCount()); }

private:
    Recordset& m_rows;
};

inline Recordset::RowRange Recordset::Rows() { return RowRange(*this); }

// What a user is told when a query on the file at `path` failed on `db`.
QString queryError(sqlite3* db, const QString& path, const QString& table);
