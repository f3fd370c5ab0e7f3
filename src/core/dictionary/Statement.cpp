/*
 * Wraps one sqlite3 prepared statement so it is finalized once, by whichever Statement holds it
 * last, and builds the quoted INSERT text that Recordset's stored rows are prepared from.
 */
#include "core/dictionary/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <utility>

Statement::Statement(sqlite3* db, const QString& sql)
{
    // A failed prepare leaves a null handle, which isPrepared() reports; the connection's error
    // then tells why.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

Statement::Statement(Statement&& other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Swapping hands this object's old statement to `other`, whose destructor finalizes it.
    std::swap(m_statement, other.m_statement);
    return *this;
}

QString QuotedIdentifier(const QString& identifier)
{
    // Each double quote inside is doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString InsertStatementText(const QString& table, const QStringList& columns)
{
    QStringList names, marks;
    for (const QString& column : columns) {
        names << QuotedIdentifier(column);
        marks << QStringLiteral("?");
    }
    // Table t with columns A and B gives INSERT INTO "t" ("A","B") VALUES (?,?).
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuotedIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}
