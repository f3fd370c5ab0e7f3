#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// How long every handle on a dictionary file waits for another connection's lock (a reader on
// another thread, the tool, another program) before it reports the file locked.
constexpr int BusyTimeoutMs = 2000;

// One prepared statement, finalized when it goes. An empty one (failed to prepare) says so with
// isPrepared(); the connection's error then tells why.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isPrepared() const { return m_statement != nullptr; }
    sqlite3_stmt* handle() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// A table or column name as SQL reads it, whatever characters it holds.
QString QuotedIdentifier(const QString& identifier);

// "INSERT INTO <table> (<columns>) VALUES (?, …)", every name quoted, one parameter a column.
QString InsertStatementText(const QString& table, const QStringList& columns);
