/*
 * Writes new dictionary files, reads them back and decides which file on disk the program uses.
 * CreateDictionaryFile gets a temporary file from a keptfile replacement, has writeNewFile key it,
 * create the table and fill it through insertRows in one transaction, and commits the replacement
 * only when all of that succeeded. ReadDictionaryFile goes through OpenDictionary in read-only
 * mode and copies the three named fields of each row. CurrentDictionaryPlaces lists the candidate
 * paths, InstalledDictionary and ChooseDataFile pick among them, and PrepareUserCopy copies the
 * installed file to the user's copy when that copy is the chosen file, then records the installed
 * file's stamp beside it.
 */
#include "core/dictionary/DictionaryFile.h"

#include "core/dictionary/InstalledRecord.h"
#include "core/dictionary/Statement.h"
#include "core/platform/keptfile.h"
#include "core/platform/runtime.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Matches column names to the three row fields without regard to case; any other name yields a
// static empty value, so the returned reference stays valid and insertRows binds NULL for it, e.g.
// a layout column "Extra" is NULL in every row.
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

// Owns the handle of the file being written and closes it on every return of writeNewFile,
// failures included.
class NewFile {
public:
    ~NewFile() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;

    bool exec(const QByteArray& sql)
    {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The message of the latest failed call on db, so it must be read before another call replaces
    // it.
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

// Binds by position c + 1, as SQLite parameters count from 1, so layout.columns must be in the
// same order as the insert text built from it; the first failing row ends the loop.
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
        // Resets so the statement can run again; every column is rebound for the next row, so no
        // value carries over.
        sqlite3_reset(stmt);
    }
    return Status::success();
}

// Fills the empty file at `path` with the table and `rows`, in one transaction.
Status writeNewFile(const QString& path, const std::vector<DictionaryRow>& rows, const FileLayout& layout)
{
    NewFile file;
    // Without SQLITE_OPEN_CREATE the open fails when the file is missing, so the temporary file is
    // used as it stands.
    const int flags = SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, flags, nullptr) != SQLITE_OK)
        return Status::failure(file.error());
    sqlite3_busy_timeout(file.db, BusyTimeoutMs);

    // Doubles each single quote so the password fits in the quoted SQL text, e.g. a'b becomes
    // 'a''b'.
    QByteArray password = layout.password.toUtf8();
    password.replace('\'', "''");
    QStringList columns;
    for (const QString& column : layout.columns)
        columns << QuotedIdentifier(column) + QStringLiteral(" TEXT");
    const QByteArray create = QStringLiteral("CREATE TABLE %1 (%2);")
                                  .arg(QuotedIdentifier(layout.table), columns.join(QLatin1String(", ")))
                                  .toUtf8();
    // The key comes first so the table and rows are written under it; returning before COMMIT
    // leaves the transaction open, and closing the handle in NewFile's destructor rolls it back.
    if (!file.exec("PRAGMA key = '" + password + "';") || !file.exec(create) || !file.exec("BEGIN;"))
        return Status::failure(file.error());
    if (Status inserted = insertRows(file, rows, layout); !inserted)
        return inserted;
    if (!file.exec("COMMIT;"))
        return Status::failure(file.error());
    return Status::success();
}

} // namespace

// The file is made beside `path` and takes its place only once it is whole, so a full disk or a
// crash leaves an earlier file as it was.
Status CreateDictionaryFile(const QString& path, const std::vector<DictionaryRow>& rows, const FileLayout& layout)
{
    // An existing file is kept unless the layout asks to replace it.
    if (QFileInfo::exists(path) && !layout.replace)
        return Status::failure(QStringLiteral("The file \"%1\" exists already.").arg(path));
    keptfile::Replacement replacement(path, keptfile::Kind::Output);
    if (Status opened = replacement.Open(); !opened)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be created: %2").arg(path, opened.error()));
    if (Status written = writeNewFile(replacement.temporaryPath(), rows, layout); !written)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, written.error()));
    return replacement.Commit();
}

// Rows are cleared first, so a failed open leaves the vector empty.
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

// Order matters, as InstalledDictionary takes the first copy that exists; the user's data folder
// is left out of the installed list because it holds the user's own copy.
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

// The file beside the program wins when it exists, and also when no installed copy exists, so the
// user's copy is chosen only when one of the installed copies exists.
QString ChooseDataFile(const DictionaryPlaces& places)
{
    if (runtime::normalFileExists(places.besideProgram) || InstalledDictionary(places).isEmpty())
        return places.besideProgram;
    return places.userCopy;
}

namespace {

// What an older version left of the first copy when the disk filled up: nothing, or the start of
// the installed file. Replacing it loses nothing, while a copy that differs may hold merged rows.
bool isUnfinishedCopy(const QString& copy, const QByteArray& installed)
{
    // Read at most one byte short of the installed file: a copy at least as long was already
    // passed over by PrepareUserCopy's size check, and an empty copy is a prefix of any installed
    // file.
    const keptfile::Contents existing = keptfile::Read(copy, installed.size() - 1);
    return existing.problem.isEmpty() && !existing.missing && installed.startsWith(existing.bytes);
}

} // namespace

// Does nothing unless the user's copy is the chosen file, which also means installedPath below
// names an existing file.
Status PrepareUserCopy(const DictionaryPlaces& places)
{
    if (ChooseDataFile(places) != places.userCopy)
        return Status::success();
    const QString installedPath = InstalledDictionary(places);
    const QFileInfo copy(places.userCopy);
    // A copy as long as the installed file or longer is left alone, since it may hold merged rows.
    if (copy.exists() && copy.size() >= QFileInfo(installedPath).size())
        return Status::success();
    QFile installed(installedPath);
    if (!installed.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("%1: cannot be read: %2").arg(installed.fileName(), installed.errorString()));
    const QByteArray contents = installed.readAll();
    // A shorter copy that is not a prefix of the installed bytes is kept as well.
    if (copy.exists() && !isUnfinishedCopy(places.userCopy, contents))
        return Status::success();
    if (Status written = keptfile::Write(places.userCopy, contents); !written)
        return written;
    // A record that cannot be written now costs only a comparison of the rows at the next
    // start, which writes it and says so when it cannot.
    static_cast<void>(WriteInstalledRecord(places.userCopy, StampOf(contents)));
    return Status::success();
}
