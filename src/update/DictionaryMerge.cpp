#include "update/DictionaryMerge.h"

#include "dictionary/modDB.h"

#include <QSet>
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

// Every row is checked before anything is written, so a wrong file never leaves half a merge
// behind. A table without a Names column carries no marker at all.
bool everyRowIsMarked(Recordset& update)
{
    if (!update.hasColumn(NamesColumn))
        return false;
    update.MoveFirst();
    for (qsizetype i = 0; i < update.RecordCount(); ++i, update.MoveNext()) {
        if (update.field(NamesColumn) != UpdateMarker)
            return false;
    }
    return true;
}

std::optional<MergeOutcome> refusalOf(Recordset& update)
{
    if (update.RecordCount() == 0)
        return MergeOutcome::NothingToUpdate;
    if (!everyRowIsMarked(update))
        return MergeOutcome::WrongFile;
    return std::nullopt;
}

QSet<QString> linksOf(Recordset& dictionary)
{
    QSet<QString> links;
    links.reserve(dictionary.RecordCount());
    if (dictionary.RecordCount() > 0)
        dictionary.MoveFirst();
    for (qsizetype i = 0; i < dictionary.RecordCount(); ++i, dictionary.MoveNext()) {
        if (const Recordset::Value link = dictionary.field(LinkColumn))
            links.insert(*link);
    }
    return links;
}

Status addRow(Recordset& dictionary, const QString& key, const QString& link)
{
    dictionary.AddNew();
    dictionary.setField(NamesColumn, UpdateMarker);
    dictionary.setField(KeyColumn, key);
    dictionary.setField(LinkColumn, link);
    return dictionary.Update();
}

bool isBlank(const Recordset::Value& value) { return !value || value->isEmpty(); }

// Looks each Link up in a set of the dictionary's Links, which grows with every stored row, so
// a Link that comes twice in the update file is added once.
Status storeNewRows(Recordset& update, Recordset& dictionary, MergeResult& result)
{
    QSet<QString> knownLinks = linksOf(dictionary);
    update.MoveFirst();
    for (qsizetype i = 0; i < update.RecordCount(); ++i, update.MoveNext()) {
        const Recordset::Value key = update.field(KeyColumn);
        const Recordset::Value link = update.field(LinkColumn);
        if (isBlank(key) || isBlank(link)) {
            ++result.incomplete;
        } else if (knownLinks.contains(*link)) {
            ++result.skipped;
        } else {
            if (Status stored = addRow(dictionary, *key, *link); !stored)
                return stored;
            knownLinks.insert(*link);
            ++result.added;
        }
    }
    return Status::success();
}

// A failed write, on a full disk for one, can leave the rollback unfinished: the file grown and
// its journal beside it. Opening the file for writing again plays the journal back, so the file
// is byte for byte as it was before the user is told so.
Status finishRollback(Connection& connection)
{
    connection.RollbackTrans();
    const QString path = connection.path();
    connection.Close();
    std::unique_ptr<Connection> reopened;
    return OpenConnection(reopened, path);
}

MergeResult mergeMarkedRows(Recordset& update, Connection& connection, Recordset& dictionary)
{
    if (Status begun = connection.BeginTrans(); !begun)
        return failure(begun.error());
    MergeResult result = endedWith(MergeOutcome::Merged);
    Status stored = storeNewRows(update, dictionary, result);
    if (stored)
        stored = connection.CommitTrans();
    if (!stored) {
        if (Status restored = finishRollback(connection); !restored)
            return endedWith(MergeOutcome::Unfinished, stored.error() + QLatin1Char('\r') + restored.error());
        return failure(stored.error());
    }
    return result;
}

} // namespace

MergeResult MergeUpdateFile(const QString& updatePath, const QString& dictionaryPath)
{
    Dictionary update;
    if (Status opened = OpenDictionary(update, updatePath, OpenMode::ReadOnly); !opened)
        return endedWith(MergeOutcome::NothingToUpdate, opened.error());
    // The update file is judged before the dictionary is opened, so its verdict does not
    // depend on the state of the dictionary.
    if (const std::optional<MergeOutcome> refusal = refusalOf(*update.rows))
        return endedWith(*refusal);
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, dictionaryPath); !opened)
        return failure(opened.error());
    return mergeMarkedRows(*update.rows, *dictionary.connection, *dictionary.rows);
}
