#include "core/dictionary/DictionaryFile.h"

#include "core/dictionary/Statement.h"
#include "core/platform/runtime.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const Recordset::Value& valueOf(const DictionaryRow& row, const QString& column)
{
    static const Recordset::Value none;
    if (column.compare(QLatin1String("Key"), Qt::CaseInsensitive) == 0)
        return row.Key;
    if (column.compare(QLatin1String("Link"), Qt::CaseInsensitive) == 0)
        return row.Link;
    if (column.compare(QLatin1String("Names"), Qt::CaseInsensitive) == 0)
        return row.Names;
    return none;
}

class NewFile {
public:
    ~NewFile() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;

    bool exec(const QByteArray& sql)
    {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

Status insertRows(NewFile& file, const std::vector<DictionaryRow>& rows, const FileLayout& layout)
{
    const Statement insert(file.db, InsertStatementText(layout.table, layout.columns));
    if (!insert.isPrepared())
        return Status::failure(file.error());
    sqlite3_stmt* stmt = insert.handle();
    for (const DictionaryRow& row : rows) {
        for (int c = 0; c < layout.columns.size(); ++c) {
            const Recordset::Value& value = valueOf(row, layout.columns[c]);
            if (value)
                sqlite3_bind_text(stmt, c + 1, value->toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, c + 1);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return Status::failure(file.error());
        sqlite3_reset(stmt);
    }
    return Status::success();
}

} // namespace

Status CreateDictionaryFile(const QString& path, const std::vector<DictionaryRow>& rows, const FileLayout& layout)
{
    if (QFileInfo::exists(path)) {
        if (!layout.replace)
            return Status::failure(QStringLiteral("The file \"%1\" exists already.").arg(path));
        if (!QFile::remove(path))
            return Status::failure(QStringLiteral("The file \"%1\" cannot be replaced.").arg(path));
    }
    NewFile file;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, flags, nullptr) != SQLITE_OK)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be created.").arg(path));
    sqlite3_busy_timeout(file.db, BusyTimeoutMs);

    QByteArray password = layout.password.toUtf8();
    password.replace('\'', "''");
    QStringList columns;
    for (const QString& column : layout.columns)
        columns << QuotedIdentifier(column) + QStringLiteral(" TEXT");
    const QByteArray create = QStringLiteral("CREATE TABLE %1 (%2);")
                                  .arg(QuotedIdentifier(layout.table), columns.join(QLatin1String(", ")))
                                  .toUtf8();
    if (!file.exec("PRAGMA key = '" + password + "';") || !file.exec(create) || !file.exec("BEGIN;"))
        return Status::failure(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.error()));
    if (Status inserted = insertRows(file, rows, layout); !inserted)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, inserted.error()));
    if (!file.exec("COMMIT;"))
        return Status::failure(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.error()));
    return Status::success();
}

Status ReadDictionaryFile(const QString& path, std::vector<DictionaryRow>& rows)
{
    rows.clear();
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, path, OpenMode::ReadOnly); !opened)
        return opened;
    Recordset& rs = *dictionary.rows;
    rows.reserve(size_t(rs.RecordCount()));
    for (const Recordset& row : rs.Rows())
        rows.push_back(
            {row.field(QStringLiteral("Key")), row.field(QStringLiteral("Link")), row.field(QStringLiteral("Names"))});
    return Status::success();
}

namespace {

const QString DataFolderName = QStringLiteral("cardivex");

QString dictionaryIn(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(DataFolderName + QLatin1Char('/') + DataFileName);
}

} // namespace

DictionaryPlaces CurrentDictionaryPlaces()
{
    DictionaryPlaces places;
    places.besideProgram = DataFilePathIn(runtime::applicationDirectory());
    // The prefix the program was installed to comes first: XDG_DATA_DIRS may not name it.
    places.installed << dictionaryIn(runtime::applicationDirectory() + QStringLiteral("/" CARDIVEX_RELATIVE_DATA_DIR));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (folder != dataHome)
            places.installed << dictionaryIn(folder);
    }
    places.userCopy = dictionaryIn(dataHome);
    return places;
}

QString InstalledDictionary(const DictionaryPlaces& places)
{
    for (const QString& installed : places.installed) {
        if (runtime::normalFileExists(installed))
            return installed;
    }
    return QString();
}

QString ChooseDataFile(const DictionaryPlaces& places)
{
    if (runtime::normalFileExists(places.besideProgram) || InstalledDictionary(places).isEmpty())
        return places.besideProgram;
    return places.userCopy;
}

Status PrepareUserCopy(const DictionaryPlaces& places)
{
    if (ChooseDataFile(places) != places.userCopy || QFileInfo::exists(places.userCopy))
        return Status::success();
    QFile installed(InstalledDictionary(places));
    if (!installed.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("%1: cannot be read: %2").arg(installed.fileName(), installed.errorString()));
    const QByteArray contents = installed.readAll();
    QDir().mkpath(QFileInfo(places.userCopy).path());
    QSaveFile copy(places.userCopy);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(contents) != contents.size() || !copy.commit())
        return Status::failure(QStringLiteral("%1: cannot be written: %2").arg(places.userCopy, copy.errorString()));
    return Status::success();
}
