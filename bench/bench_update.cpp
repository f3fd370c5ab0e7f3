// The dictionary update, at 1,000 to 1,000,000 rows merged into as many: the merge as the program
// runs it (the update file's key derived each time, as the user's merge derives it) beside its
// floor, the least any program pays for the same merge, and the row-by-row scan it replaced (for
// each update row, a walk over the dictionary from its first row, each new row stored at once).
#include "BenchMain.h"
#include "MinMax.h"
#include "core/dictionary/Connection.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/Statement.h"
#include "core/dictionary/modDB.h"
#include "core/update/DictionaryMerge.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace {

using Rows = std::vector<DictionaryRow>;

Rows dictionaryRows(int count)
{
    Rows rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("Keyword %1").arg(i), QStringLiteral("https://example.org/tarot/%1.html").arg(i),
                        std::nullopt});
    return rows;
}

// Every other row is new; the others repeat Links of the dictionary, scattered over it.
Rows updateRows(int count)
{
    Rows rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString link = i % 2 ? QStringLiteral("https://example.org/tarot/new/%1.html").arg(i)
                                   : QStringLiteral("https://example.org/tarot/%1.html").arg(qint64(i) * 7919 % count);
        rows.push_back({QStringLiteral("New keyword %1").arg(i), link, UpdateMarker});
    }
    return rows;
}

// A dictionary of `count` rows, a copy of it to merge into, and an update file of as many rows.
class MergeFiles {
public:
    // The dictionary's key is derived here, once: the program has derived it long before the
    // user asks for an update.
    explicit MergeFiles(int count) : m_count(count)
    {
        m_ok = CreateDictionaryFile(pristinePath(), dictionaryRows(count)).ok() && CheckDictionary(pristinePath()).ok();
    }
    bool ok() const { return m_ok; }
    QString updatePath() const { return m_dir.filePath(QStringLiteral("update.mdb")); }
    QString dictionaryPath() const { return m_dir.filePath(QStringLiteral("tarot.dll")); }

    // A new update file each time, with a salt of its own, so every merge derives its key as the
    // user's does.
    bool reset() const
    {
        FileLayout layout;
        layout.replace = true;
        QFile::remove(dictionaryPath());
        return QFile::copy(pristinePath(), dictionaryPath()) &&
               CreateDictionaryFile(updatePath(), updateRows(m_count), layout);
    }

    Rows dictionary() const
    {
        Rows rows;
        if (!ReadDictionaryFile(dictionaryPath(), rows))
            rows.clear();
        return rows;
    }

private:
    QString pristinePath() const { return m_dir.filePath(QStringLiteral("pristine.dll")); }
    QTemporaryDir m_dir;
    int m_count = 0;
    bool m_ok = false;
};

// The files of each size, made once and kept across the repetitions of every benchmark.
const MergeFiles& mergeFilesOf(int count)
{
    static std::map<int, std::unique_ptr<MergeFiles>> files;
    std::unique_ptr<MergeFiles>& slot = files[count];
    if (!slot)
        slot = std::make_unique<MergeFiles>(count);
    return *slot;
}

// The row-by-row scan, step for step: it stops at the first unmarked row, keeping the rows it
// stored before it.
MergeResult mergeRowByRow(const QString& updatePath, const QString& dictionaryPath)
{
    MergeResult result;
    Dictionary update, dictionary;
    if (!OpenDictionary(update, updatePath, OpenMode::ReadOnly) || !OpenDictionary(dictionary, dictionaryPath)) {
        result.outcome = MergeOutcome::Failed;
        return result;
    }
    Recordset& rsUpdate = *update.rows;
    Recordset& rs = *dictionary.rows;
    if (rsUpdate.RecordCount() == 0)
        return result;
    rsUpdate.MoveFirst();
    const qsizetype updateCount = rsUpdate.RecordCount();
    for (qsizetype i = 0; i < updateCount; ++i) {
        if (rsUpdate.field(QStringLiteral("Names")) != UpdateMarker) {
            result.outcome = MergeOutcome::WrongFile;
            return result;
        }
        const QString link = rsUpdate.field(QStringLiteral("Link")).value_or(QString());
        bool found = false;
        rs.MoveFirst();
        const qsizetype dictionaryCount = rs.RecordCount();
        for (qsizetype j = 0; j < dictionaryCount; ++j) {
            if (rs.field(QStringLiteral("Link")) == link) {
                found = true;
                break;
            }
            rs.MoveNext();
        }
        if (!found) {
            rs.AddNew();
            rs.setField(QStringLiteral("Names"), UpdateMarker);
            rs.setField(QStringLiteral("Key"), rsUpdate.field(QStringLiteral("Key")));
            rs.setField(QStringLiteral("Link"), link);
            if (rs.Update())
                ++result.added;
        }
        rsUpdate.MoveNext();
    }
    result.outcome = MergeOutcome::Merged;
    return result;
}

// What the merge must leave: the dictionary, then each new row once, in update-file order.
Rows mergedRows(int count)
{
    Rows rows = dictionaryRows(count);
    for (const DictionaryRow& row : updateRows(count)) {
        if (row.Link->contains(QLatin1String("/new/")))
            rows.push_back(row);
    }
    return rows;
}

std::string_view textOf(const Statement& statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle(), column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(statement.handle(), column))) : std::string_view();
}

bool bindText(const Statement& statement, int parameter, std::string_view text)
{
    return sqlite3_bind_text(statement.handle(), parameter, text.data(), int(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// The same merge with nothing of the program's record layer around it: both files opened as the
// program opens them, the dictionary's Links read into a hash set, the update file's rows walked
// once, each new row stored with one prepared INSERT, all in one transaction.
MergeResult floorMerge(const QString& updatePath, const QString& dictionaryPath)
{
    MergeResult result;
    result.outcome = MergeOutcome::Failed;
    std::unique_ptr<Connection> update, dictionary;
    if (!OpenConnection(update, updatePath, OpenMode::ReadOnly) || !OpenConnection(dictionary, dictionaryPath) ||
        !dictionary->BeginTrans())
        return result;
    std::unordered_set<std::string> links;
    const Statement readLinks(dictionary->handle(), QStringLiteral("SELECT \"Link\" FROM tarot"));
    while (sqlite3_step(readLinks.handle()) == SQLITE_ROW)
        links.emplace(textOf(readLinks, 0));
    const Statement readUpdate(update->handle(), QStringLiteral("SELECT \"Names\", \"Key\", \"Link\" FROM tarot"));
    const Statement insert(dictionary->handle(),
                           InsertStatementText(QStringLiteral("tarot"), {"Names", "Key", "Link"}));
    const std::string marker = UpdateMarker.toStdString();
    while (sqlite3_step(readUpdate.handle()) == SQLITE_ROW) {
        const std::string_view key = textOf(readUpdate, 1), link = textOf(readUpdate, 2);
        if (textOf(readUpdate, 0) != marker) {
            dictionary->RollbackTrans();
            result.outcome = MergeOutcome::WrongFile;
            return result;
        }
        if (key.empty() || link.empty() || !links.emplace(link).second)
            continue;
        if (!bindText(insert, 1, marker) || !bindText(insert, 2, key) || !bindText(insert, 3, link) ||
            sqlite3_step(insert.handle()) != SQLITE_DONE) {
            dictionary->RollbackTrans();
            return result;
        }
        sqlite3_reset(insert.handle());
        ++result.added;
    }
    if (dictionary->CommitTrans())
        result.outcome = MergeOutcome::Merged;
    return result;
}

// Times `merge` on a fresh copy of the dictionary each time, and checks the rows it leaves.
template <class Merge>
void timeMerges(benchmark::State& state, Merge merge)
{
    const int count = int(state.range(0));
    const MergeFiles& files = mergeFilesOf(count);
    const Rows expected = mergedRows(count);
    if (!files.ok())
        state.SkipWithError("the files to merge could not be written");
    for (auto _ : state) {
        state.PauseTiming();
        files.reset();
        state.ResumeTiming();
        const MergeResult result = merge(files.updatePath(), files.dictionaryPath());
        state.PauseTiming();
        if (result.outcome != MergeOutcome::Merged || result.added != count / 2 || files.dictionary() != expected)
            state.SkipWithError("the merge did not leave the expected rows");
        state.ResumeTiming();
    }
}

void BM_Merge(benchmark::State& state)
{
    timeMerges(state,
               [](const QString& update, const QString& dictionary) { return MergeUpdateFile(update, dictionary); });
}

void BM_FloorMerge(benchmark::State& state) { timeMerges(state, floorMerge); }

void BM_RowByRowScan(benchmark::State& state) { timeMerges(state, mergeRowByRow); }

// One merge a repetition: each pays a new update file's key, and the spread shows over the
// repetitions.
void sized(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
    ReportMinMax(benchmark);
}

} // namespace

BENCHMARK(BM_Merge)->Arg(1000)->Arg(32768)->Arg(100000)->Apply(sized)->Repetitions(5);
BENCHMARK(BM_FloorMerge)->Arg(1000)->Arg(32768)->Arg(100000)->Apply(sized)->Repetitions(5);
// A merge of a million rows takes seconds, so it is repeated less.
BENCHMARK(BM_Merge)->Arg(1000000)->Apply(sized)->Repetitions(3);
BENCHMARK(BM_FloorMerge)->Arg(1000000)->Apply(sized)->Repetitions(3);
BENCHMARK(BM_RowByRowScan)->Arg(1000)->Apply(sized)->Repetitions(3);

CARDIVEX_BENCHMARK_MAIN()
