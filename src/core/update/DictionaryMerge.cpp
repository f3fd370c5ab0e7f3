#include "core/update/DictionaryMerge.h"

#include "core/dictionary/modDB.h"
#include "core/platform/filekind.h"
#include "core/update/AccessImport.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace {

const QString KeyColumn = QStringLiteral("Key");
const QString LinkColumn = QStringLiteral("Link");
const QString NamesColumn = QStringLiteral("Names");

MergeResult endedWith(MergeOutcome outcome, const QString& error = QString())
{
    MergeResult result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

MergeResult failure(const QString& error) { return endedWith(MergeOutcome::Failed, error); }

// The dictionary's rows are never loaded whole: only its Links are read, with one narrow query.
const QString LinksQuery = QStringLiteral("Select Link from tarot");

// The set has room for the rows still to come too, so it never grows mid-merge.
Status readLinks(Connection& connection, QSet<QString>& links, qsizetype comingRows)
{
    std::unique_ptr<Recordset> rows;
    if (Status opened = OpenRecordset(rows, connection, LinksQuery); !opened)
        return opened;
    links.reserve(rows->RecordCount() + comingRows);
    const int linkColumn = rows->columnIndex(LinkColumn);
    for (const Recordset& row : rows->Rows()) {
        if (const Recordset::Value link = row.field(linkColumn))
            links.insert(*link);
    }
    return Status::success();
}

// Where a row's values go in a recordset, looked up once for all its rows.
struct RowColumns {
    explicit RowColumns(const Recordset& rows)
        : names(rows.columnIndex(NamesColumn)), key(rows.columnIndex(KeyColumn)), link(rows.columnIndex(LinkColumn))
    {
    }
    int names, key, link;
};

// An update file's rows all hold the marker by now, so each row added from one carries it.
Status addRow(Recordset& dictionary, const RowColumns& columns, const Recordset::Value& names, const QString& key,
              const QString& link)
{
    dictionary.AddNew();
    dictionary.setField(columns.names, names);
    dictionary.setField(columns.key, key);
    dictionary.setField(columns.link, link);
    return dictionary.Update();
}

bool isBlank(const Recordset::Value& value) { return !value || value->isEmpty(); }

// Adds `link` to `links`, with one look-up; false when it was there already.
bool addNewLink(QSet<QString>& links, const QString& link)
{
    const qsizetype before = links.size();
    links.insert(link);
    return links.size() > before;
}

bool stopRequested(const std::atomic<bool>* stop) { return stop && *stop; }

// Looks each Link up in a set of the dictionary's Links, which grows with every stored row, so
// a Link that comes twice in the update file is added once.
Status storeNewRows(Recordset& update, QSet<QString> knownLinks, Recordset& dictionary, MergeResult& result,
                    const std::atomic<bool>* stop)
{
    const RowColumns from(update), to(dictionary);
    for (const Recordset& row : update.Rows()) {
        if (stopRequested(stop))
            return Status::failure(QStringLiteral("The update was cancelled."));
        const Recordset::Value key = row.field(from.key);
        const Recordset::Value link = row.field(from.link);
        if (isBlank(key)) {
            ++result.withoutKey;
        } else if (isBlank(link)) {
            ++result.withoutLink;
        } else if (!addNewLink(knownLinks, *link)) {
            ++result.skipped;
        } else {
            if (Status stored = addRow(dictionary, to, row.field(from.names), *key, *link); !stored)
                return stored;
            ++result.added;
        }
    }
    return Status::success();
}

// A failed write, on a full disk for one, can leave the rollback unfinished: the file grown and
// its journal beside it. Opening the file for writing again plays the journal back, so the file
// holds what it held before the user is told so, and no journal is left.
Status finishRollback(Connection& connection)
{
    connection.RollbackTrans();
    const QString path = connection.path();
    connection.Close();
    std::unique_ptr<Connection> reopened;
    return OpenConnection(reopened, path);
}

// The Links are read inside the transaction, so no other writer can add one between the read
// and the rows stored after it.
Status storeInTransaction(Recordset& update, Connection& connection, MergeResult& result, const std::atomic<bool>* stop)
{
    std::unique_ptr<Recordset> dictionary;
    if (Status opened = OpenRecordset(dictionary, connection, ColumnsOnlyQuery); !opened)
        return opened;
    QSet<QString> knownLinks;
    if (Status read = readLinks(connection, knownLinks, update.RecordCount()); !read)
        return read;
    if (Status stored = storeNewRows(update, std::move(knownLinks), *dictionary, result, stop); !stored)
        return stored;
    return connection.CommitTrans();
}

MergeResult mergeMarkedRows(Recordset& update, Connection& connection, const std::atomic<bool>* stop)
{
    if (Status begun = connection.BeginTrans(); !begun)
        return failure(begun.error());
    MergeResult result = endedWith(MergeOutcome::Merged);
    if (Status stored = storeInTransaction(update, connection, result, stop); !stored) {
        if (Status restored = finishRollback(connection); !restored)
            return endedWith(MergeOutcome::Unfinished, stored.error() + QLatin1Char('\r') + restored.error());
        return stopRequested(stop) ? endedWith(MergeOutcome::Cancelled) : failure(stored.error());
    }
    return result;
}

MergeResult mergeOurUpdateFile(const QString& updatePath, const QString& dictionaryPath, const std::atomic<bool>* stop)
{
    Dictionary update;
    if (Status opened = OpenDictionary(update, updatePath, OpenMode::ReadOnly); !opened)
        return endedWith(MergeOutcome::NothingToUpdate, opened.error());
    // The update file is judged before the dictionary is opened, so its verdict does not
    // depend on the state of the dictionary.
    const UpdateFileVerdict verdict = JudgeUpdateFile(*update.rows);
    if (const std::optional<MergeOutcome> refusal = verdict.refusal())
        return endedWith(*refusal, *refusal == MergeOutcome::WrongFile ? verdict.refusalReason() : QString());
    std::unique_ptr<Connection> dictionary;
    if (Status opened = OpenConnection(dictionary, dictionaryPath); !opened)
        return failure(opened.error());
    return mergeMarkedRows(*update.rows, *dictionary, stop);
}

} // namespace

// An Access update file is read by a child process into a file of ours, which is then merged as
// any update file is.
MergeResult MergeUpdateFile(const QString& updatePath, const QString& dictionaryPath, const std::atomic<bool>* stop)
{
    QFile file;
    if (Status opened = OpenRegularFile(file, updatePath); !opened)
        return endedWith(MergeOutcome::NothingToUpdate, opened.error());
    if (!IsAccessHeader(file.read(AccessSignatureSize)))
        return mergeOurUpdateFile(updatePath, dictionaryPath, stop);
    QTemporaryDir folder;
    const QString imported = folder.filePath(QStringLiteral("update.dll"));
    const Status read = ImportAccessFile(updatePath, imported, AccessImportLimit, stop);
    if (stopRequested(stop))
        return endedWith(MergeOutcome::Cancelled);
    if (!read)
        return endedWith(MergeOutcome::NothingToUpdate, read.error());
    return mergeOurUpdateFile(imported, dictionaryPath, stop);
}

MergeResult MergeInstalledDictionary(const QString& installedPath, const QString& dictionaryPath)
{
    Dictionary installed;
    if (Status opened = OpenDictionary(installed, installedPath, OpenMode::ReadOnly); !opened)
        return endedWith(MergeOutcome::NothingToUpdate, opened.error());
    std::unique_ptr<Connection> dictionary;
    if (Status opened = OpenConnection(dictionary, dictionaryPath); !opened)
        return failure(opened.error());
    return mergeMarkedRows(*installed.rows, *dictionary, nullptr);
}

namespace {

QString withReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\r') + reason;
}

} // namespace

QString UpdateMessage(const MergeResult& result)
{
    switch (result.outcome) {
    case MergeOutcome::NothingToUpdate:
        // An update file that cannot be read says why on a second line.
        return withReason(QStringLiteral("There is nothing to Update"), result.error);
    case MergeOutcome::WrongFile:
        return withReason(QStringLiteral("This is the wrong file! Lookup online help"), result.error);
    case MergeOutcome::Merged:
        return withReason(QStringLiteral("Cardivex Successfully Updated\rPlease restart dictionary "),
                          MergeSummary(result));
    case MergeOutcome::Failed:
        return withReason(QStringLiteral("The dictionary was not updated; it is as it was."), result.error);
    case MergeOutcome::Cancelled:
        return QString();
    case MergeOutcome::Unfinished:
        break;
    }
    return withReason(QStringLiteral("The dictionary was not updated."), result.error);
}

namespace {

QString counted(int count, const QString& one, const QString& many) { return count == 1 ? one : many.arg(count); }

} // namespace

QString MergeSummary(const MergeResult& result)
{
    QStringList parts;
    if (result.added > 0)
        parts << counted(result.added, QStringLiteral("1 keyword added"), QStringLiteral("%1 keywords added"));
    else if (result.withoutKey == 0 && result.withoutLink == 0)
        return QStringLiteral("No new keywords: every row is in the dictionary already");
    else
        parts << QStringLiteral("No new keywords");
    if (result.withoutKey > 0)
        parts << counted(result.withoutKey, QStringLiteral("1 row without a keyword skipped"),
                         QStringLiteral("%1 rows without a keyword skipped"));
    if (result.withoutLink > 0)
        parts << counted(result.withoutLink, QStringLiteral("1 row without a link skipped"),
                         QStringLiteral("%1 rows without a link skipped"));
    return parts.join(QStringLiteral(", "));
}

// Every row is checked before anything is written, so a wrong file never leaves half a merge
// behind. A table without a Names column carries no marker at all.
UpdateFileVerdict JudgeUpdateFile(Recordset& update)
{
    UpdateFileVerdict verdict;
    const int names = update.columnIndex(NamesColumn);
    verdict.hasMarkerColumn = names >= 0;
    verdict.rows = update.RecordCount();
    for (const Recordset& row : update.Rows()) {
        if (row.field(names) == UpdateMarker)
            ++verdict.markedRows;
    }
    return verdict;
}

QString UpdateFileVerdict::refusalReason() const
{
    switch (refusal().value_or(MergeOutcome::Merged)) {
    case MergeOutcome::NothingToUpdate:
        return QStringLiteral("no rows");
    case MergeOutcome::WrongFile:
        if (!hasMarkerColumn)
            return QStringLiteral("no Names column");
        return QStringLiteral("rows without the marker: %1").arg(rows - markedRows);
    default:
        return QString();
    }
}

std::optional<MergeOutcome> UpdateFileVerdict::refusal() const
{
    if (rows == 0)
        return MergeOutcome::NothingToUpdate;
    if (!hasMarkerColumn || markedRows < rows)
        return MergeOutcome::WrongFile;
    return std::nullopt;
}
