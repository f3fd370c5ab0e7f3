/*
 * Loads a query's whole result into memory when a recordset opens, and appends rows to the queried
 * table one at a time. Open prepares the source, keeps the column names with a lower-case index,
 * and steps every row into m_rows as optional text, NULL as an empty value. AddNew starts a
 * pending row, setField fills it and Update inserts it through an insert statement prepared once,
 * then appends it to the in-memory rows. Open must come first: it sets the connection, table and
 * columns that Update uses.
 */
#include "core/dictionary/Recordset.h"

#include "core/dictionary/Connection.h"

#include <sqlcipher/sqlite3.h>

#include <QRegularExpression>

namespace {

// NULL becomes an empty value, so it stays apart from empty text; the length is read after the
// text, as SQLite gives the byte count of the converted value.
Recordset::Value columnText(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// The first word after "from", e.g. "SELECT * FROM tarot WHERE Key = 1" gives "tarot" and "FROM
// main.tarot" gives "main"; empty when there is no match.
QString tableOf(const QString& source)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(source).captured(1);
}

} // namespace

// Tells a missing table apart by the start of SQLite's message; any other failure carries the
// message as it is.
QString queryError(sqlite3* db, const QString& path, const QString& table)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (message.startsWith(QLatin1String("no such table")))
        return QStringLiteral("The file \"%1\" holds no table \"%2\".").arg(path, table);
    return QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, message);
}

Status Recordset::Open(const QString& source, Connection& connection, int /*cursorType*/, int /*lockType*/,
                       int /*options*/)
{
    // All state is reset before the open check, so a failed Open leaves an empty recordset, and an
    // insert statement of an earlier table or connection is dropped.
    m_connection = &connection;
    m_table = tableOf(source);
    m_rows.clear();
    m_columns.clear();
    m_columnByLowerName.clear();
    m_current = 0;
    m_insert = Statement();
    if (!connection.isOpen())
        return Status::failure(QStringLiteral("The file \"%1\" is not open.").arg(connection.path()));

    sqlite3* db = connection.handle();
    const Statement query(db, source);
    if (!query.isPrepared())
        return Status::failure(queryError(db, connection.path(), m_table));

    // Column names come from the prepared statement, before any row is stepped.
    const int columns = sqlite3_column_count(query.handle());
    for (int c = 0; c < columns; ++c) {
        m_columns << QString::fromUtf8(sqlite3_column_name(query.handle(), c));
        m_columnByLowerName.insert(m_columns.last().toLower(), c);
    }
    int rc;
    while ((rc = sqlite3_step(query.handle())) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(columnText(query.handle(), c));
        m_rows.push_back(std::move(row));
    }
    // An error partway through drops the rows already read, so a failure never leaves part of a
    // result.
    if (rc != SQLITE_DONE) {
        m_rows.clear();
        return Status::failure(queryError(db, connection.path(), m_table));
    }
    return Status::success();
}

int Recordset::columnIndex(const QString& name) const { return m_columnByLowerName.value(name.toLower(), -1); }

// Gives an empty value for a column out of range or when no row is current, e.g. on an empty
// result, where RecordCount is 0 and m_current 0.
Recordset::Value Recordset::field(int column) const
{
    if (column < 0 || column >= m_columns.size() || m_current < 0 || m_current >= RecordCount())
        return std::nullopt;
    return m_rows[size_t(m_current)][size_t(column)];
}

Status Recordset::prepareInsert()
{
    if (m_insert.isPrepared())
        return Status::success();
    sqlite3* db = m_connection->handle();
    m_insert = Statement(db, InsertStatementText(m_table, m_columns));
    if (!m_insert.isPrepared())
        return Status::failure(queryError(db, m_connection->path(), m_table));
    return Status::success();
}

// Starts a row of all NULL, one per column, replacing any pending row that was not stored.
void Recordset::AddNew() { m_pending.emplace(m_columns.size()); }

// Ignored when no row is pending or the column is out of range.
void Recordset::setField(int column, const Value& value)
{
    if (m_pending && column >= 0 && column < m_columns.size())
        (*m_pending)[size_t(column)] = value;
}

Status Recordset::Update()
{
    if (!m_pending)
        return Status::success();
    // The pending row is taken before any check, so a failed Update discards it and needs a fresh
    // AddNew.
    std::vector<Value> row = std::move(*m_pending);
    m_pending.reset();
    if (!m_connection || !m_connection->isOpen())
        return Status::failure(QStringLiteral("The dictionary is not open."));

    if (Status prepared = prepareInsert(); !prepared)
        return prepared;
    sqlite3* db = m_connection->handle();
    sqlite3_stmt* statement = m_insert.handle();
    for (size_t c = 0; c < row.size(); ++c) {
        if (row[c])
            sqlite3_bind_text(statement, int(c + 1), row[c]->toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, int(c + 1));
    }
    const bool stored = sqlite3_step(statement) == SQLITE_DONE;
    // The message is read before sqlite3_reset, which may set a message of its own.
    const QString error = stored ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(statement);
    if (!stored)
        return Status::failure(
            QStringLiteral("A row could not be stored in \"%1\": %2").arg(m_connection->path(), error));
    // The stored row joins the in-memory rows and becomes current, so RecordCount and field see it
    // without a new Open.
    m_rows.push_back(std::move(row));
    m_current = RecordCount() - 1;
    return Status::success();
}
