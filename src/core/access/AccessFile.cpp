#include "core/access/AccessFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <memory>

#include <mdbtools.h>

namespace {

// libmdb copies each value into a buffer of this size; a value that fills it was cut short.
constexpr size_t BindSize = 1 << 16;
constexpr int RowOffsetMask = 0x1FFF;
constexpr qint64 SecondsPerDay = 24 * 60 * 60;
// Access's own range of dates, in days since 1899-12-30: 100-01-01 to 9999-12-31.
constexpr qint64 FirstDay = -657434, LastDay = 2958465;

QString inFile(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, reason);
}

// The password, and that the file is whole pages: a file cut short ends inside one.
Status checkHeader(const QString& path)
{
    AccessHeader header;
    if (Status read = ReadAccessFileHeader(path, header); !read)
        return read;
    if (ClassifyAccessPassword(header.password) == AccessPassword::Other)
        return Status::failure(inFile(path, QStringLiteral("it has another database password")));
    const qint64 pageSize = header.format == JetFormat::Jet3 ? 2048 : 4096;
    if (QFileInfo(path).size() % pageSize != 0)
        return Status::failure(inFile(path, QStringLiteral("a damaged page: the file ends inside a page")));
    return Status::success();
}

struct CloseDatabase {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Database = std::unique_ptr<MdbHandle, CloseDatabase>;
using TableDefinition = std::unique_ptr<MdbTableDef, FreeTable>;

// libmdb walks a table's pages by its usage map; the libmdb of Debian 12 follows a map it could
// not find (a damaged pointer) and faults, so a table is only walked once its map is there.
bool hasUsageMap(const MdbTableDef* table) { return table->usage_map && table->map_sz >= 1; }

// The catalog's own definition: its usage map must be there before libmdb walks it, and it counts
// the catalog's rows, of which libmdb skips a damaged one without a word.
TableDefinition catalogDefinition(MdbHandle* mdb)
{
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    TableDefinition table(mdb_read_table(&catalog));
    return table && hasUsageMap(table.get()) ? std::move(table) : nullptr;
}

// Opens the file read-only after its header and password passed, and reads its whole catalog.
Status openDatabase(const QString& path, Database& database)
{
    if (Status allowed = checkHeader(path); !allowed)
        return allowed;
    database.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!database)
        return Status::failure(inFile(path, QStringLiteral("it cannot be opened")));
    mdb_set_bind_size(database.get(), BindSize);
    const TableDefinition catalog = catalogDefinition(database.get());
    if (!catalog || !mdb_read_catalog(database.get(), MDB_ANY) || database->num_catalog < catalog->num_rows)
        return Status::failure(inFile(path, QStringLiteral("a damaged page: its catalog cannot be read")));
    return Status::success();
}

bool isUserTable(MdbCatalogEntry* entry) { return mdb_is_user_table(entry) != 0; }

MdbCatalogEntry* findTable(MdbHandle* mdb, const QString& name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

// Where libmdb puts each bound column's text, and its length.
struct Bindings {
    std::vector<QByteArray> buffers;
    std::vector<int> lengths;
    std::vector<bool> bound;
};

Bindings bindColumns(MdbTableDef* table)
{
    Bindings bindings;
    bindings.buffers.resize(table->num_cols);
    bindings.lengths.assign(table->num_cols, 0);
    bindings.bound.assign(table->num_cols, false);
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        // libmdb copies a binary value whole, whatever the buffer's size: those stay unbound, as do
        // the Yes/No and date values, which are read from the row itself.
        if (column->col_type == MDB_OLE || column->col_type == MDB_BOOL || column->col_type == MDB_DATETIME)
            continue;
        bindings.buffers[i] = QByteArray(qsizetype(BindSize), '\0');
        mdb_bind_column(table, int(i + 1), bindings.buffers[i].data(), &bindings.lengths[i]);
        bindings.bound[i] = true;
    }
    return bindings;
}

// libmdb gives NULL and empty text alike as an empty text; the row's null mask tells them apart.
Status readNulls(MdbTableDef* table, std::vector<MdbField>& fields)
{
    MdbHandle* mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row - 1), &start, &size) != 0 ||
        mdb_crack_row(table, start & RowOffsetMask, size, fields.data()) < 0)
        return Status::failure(QStringLiteral("a damaged page"));
    return Status::success();
}

int columnType(MdbTableDef* table, unsigned int column)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, column))->col_type;
}

// A Yes/No value is no bytes of the row but its bit in the null mask, so it is never NULL.
Status readUnboundValue(int type, const MdbField& field, std::optional<QString>& value)
{
    if (type == MDB_BOOL) {
        value = field.is_null ? QStringLiteral("0") : QStringLiteral("1");
        return Status::success();
    }
    if (type != MDB_DATETIME || field.is_null)
        return Status::success();
    if (field.siz != sizeof(double) || !field.value)
        return Status::failure(QStringLiteral("a damaged page: a date of %1 bytes").arg(field.siz));
    const double days = qFromLittleEndian<double>(field.value);
    value = AccessDateText(days);
    if (!value)
        return Status::failure(QStringLiteral("a damaged page: a date out of range (%1)").arg(days));
    return Status::success();
}

Status readRow(MdbTableDef* table, const Bindings& bindings, const std::vector<MdbField>& fields,
               std::vector<std::optional<QString>>& row)
{
    row.assign(table->num_cols, std::nullopt);
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        if (!bindings.bound[i]) {
            if (Status read = readUnboundValue(columnType(table, i), fields[i], row[i]); !read)
                return read;
            continue;
        }
        if (fields[i].is_null)
            continue;
        const int length = bindings.lengths[i];
        if (size_t(length) >= BindSize - 1)
            return Status::failure(QStringLiteral("a value longer than %1 bytes").arg(BindSize - 2));
        row[i] = QString::fromUtf8(bindings.buffers[i].constData(), length);
    }
    return Status::success();
}

Status readRows(MdbTableDef* table, AccessTable& result)
{
    Bindings bindings = bindColumns(table);
    std::vector<MdbField> fields(table->num_cols);
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        if (Status cracked = readNulls(table, fields); !cracked)
            return cracked;
        std::vector<std::optional<QString>> row;
        if (Status read = readRow(table, bindings, fields, row); !read)
            return read;
        result.rows.push_back(std::move(row));
    }
    // A page that cannot be read ends the walk early: fewer rows than the table counts.
    if (result.rows.size() < table->num_rows)
        return Status::failure(QStringLiteral("a damaged page: the table holds %1 rows, %2 could be read")
                                   .arg(table->num_rows)
                                   .arg(result.rows.size()));
    return Status::success();
}

} // namespace

std::optional<QString> AccessDateText(double days)
{
    if (!(days > FirstDay - 1 && days < LastDay + 1))
        return std::nullopt;
    // The day counts from the epoch either way; the time of day always runs forward from its start.
    const double whole = std::trunc(days);
    const qint64 seconds = qint64(whole) * SecondsPerDay + std::llround(std::fabs(days - whole) * SecondsPerDay);
    const qint64 day = seconds >= 0 ? seconds / SecondsPerDay : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
    const qint64 second = seconds - day * SecondsPerDay;
    if (day < FirstDay || day > LastDay)
        return std::nullopt;
    const QString date = QDate(1899, 12, 30).addDays(day).toString(Qt::ISODate);
    if (second == 0)
        return date;
    return date + QStringLiteral("T%1:%2:%3")
                      .arg(second / 3600, 2, 10, QLatin1Char('0'))
                      .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(second % 60, 2, 10, QLatin1Char('0'));
}

Status ReadAccessFileHeader(const QString& path, AccessHeader& header)
{
    QFile file;
    if (Status opened = OpenRegularFile(file, path); !opened)
        return opened;
    if (Status read = ReadAccessHeader(file.read(AccessHeaderSize), header); !read)
        return Status::failure(inFile(path, read.error()));
    return Status::success();
}

Status ListAccessTables(const QString& path, QStringList& tables)
{
    Database database;
    if (Status opened = openDatabase(path, database); !opened)
        return opened;
    tables.clear();
    MdbHandle* mdb = database.get();
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (isUserTable(entry))
            tables << QString::fromUtf8(entry->object_name);
    }
    return Status::success();
}

Status ReadAccessTable(const QString& path, const QString& name, AccessTable& result)
{
    Database database;
    if (Status opened = openDatabase(path, database); !opened)
        return opened;
    MdbCatalogEntry* entry = findTable(database.get(), name);
    if (!entry)
        return Status::failure(QStringLiteral("The file \"%1\" holds no table \"%2\".").arg(path, name));
    TableDefinition table(mdb_read_table(entry));
    if (!table || !hasUsageMap(table.get()) || !mdb_read_columns(table.get()))
        return Status::failure(
            inFile(path, QStringLiteral("a damaged page: the table \"%1\" cannot be read").arg(name)));
    result = {};
    for (unsigned int i = 0; i < table->num_cols; ++i)
        result.columns << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name);
    if (Status read = readRows(table.get(), result); !read)
        return Status::failure(inFile(path, read.error()));
    return Status::success();
}

Status ReadAccessDictionary(const QString& path, std::vector<DictionaryRow>& rows)
{
    AccessTable table;
    if (Status read = ReadAccessTable(path, QStringLiteral("tarot"), table); !read)
        return read;
    const auto column = [&table](const char* name) {
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    const int key = column("Key"), link = column("Link"), names = column("Names");
    for (const auto& [index, name] : {std::pair{key, "Key"}, std::pair{link, "Link"}}) {
        if (index < 0)
            return Status::failure(
                QStringLiteral("The table \"tarot\" of \"%1\" has no column \"%2\".").arg(path, name));
    }
    rows.clear();
    rows.reserve(table.rows.size());
    for (auto& values : table.rows)
        rows.push_back({std::move(values[size_t(key)]), std::move(values[size_t(link)]),
                        names < 0 ? std::nullopt : std::move(values[size_t(names)])});
    return Status::success();
}
