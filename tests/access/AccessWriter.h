#pragma once

// Writes small Access (Jet) database files for the tests: a catalog, one or more tables of text,
// memo, Yes/No and date columns, an optional database password and optional page encoding. It writes only
// what a reader needs (no indexes, and properties only as raw bytes), every value stored in its row.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace access_writer {

enum class Jet { Three, Four };

// A Yes/No value is "1" or "0"; a date is its number of days since 1899-12-30, as text.
enum class ColumnType { Text, Memo, Boolean, DateTime };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
};

using Value = std::optional<QString>;

struct Table {
    QString name;
    QList<Column> columns;
    std::vector<std::vector<Value>> rows;
    QByteArray properties{}; // the property block of its catalog row (column LvProp), as is; none when empty
};

struct Database {
    Jet format = Jet::Four;
    QString password;               // empty: none
    std::uint32_t pageKey = 0;      // not 0: every page but the first is RC4-encoded with it
    double creationDate = 36526.25; // days since 1899-12-30; Jet 4 masks the password with it
    QList<Table> tables;
};

// The file's bytes, or an empty array with `error` set when a row does not fit a page.
QByteArray Write(const Database& database, QString* error = nullptr);

// Table tarot with the text column Key, the memo column Link and the text column Names.
Table TarotTable(const std::vector<std::vector<Value>>& rows);

} // namespace access_writer
