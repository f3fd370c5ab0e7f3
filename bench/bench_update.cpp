// The dictionary update: the merge as the program runs it (one pass over a set of the
// dictionary's Links, one prepared INSERT, one transaction; the update file's key derived each
// time) against the row-by-row scan it replaces (for each
// update row, a walk over the dictionary from its first row, and each new row stored at once).
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"
#include "core/update/DictionaryMerge.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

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
    explicit MergeFiles(int count) { m_ok = CreateDictionaryFile(pristinePath(), dictionaryRows(count)).ok(); }
    bool ok() const { return m_ok; }
    QString updatePath() const { return m_dir.filePath(QStringLiteral("update.mdb")); }
    QString dictionaryPath() const { return m_dir.filePath(QStringLiteral("tarot.dll")); }

    // A new update file each time, with a salt of its own, so every merge derives its key as the
    // user's does.
    bool reset(int count) const
    {
        FileLayout layout;
        layout.replace = true;
        QFile::remove(dictionaryPath());
        return QFile::copy(pristinePath(), dictionaryPath()) &&
               CreateDictionaryFile(updatePath(), updateRows(count), layout);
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
    bool m_ok = false;
};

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

// Times `merge` on a fresh copy of the dictionary each time, and checks the rows it leaves.
template <class Merge>
void timeMerges(benchmark::State& state, Merge merge)
{
    const int count = int(state.range(0));
    const MergeFiles files(count);
    const Rows expected = mergedRows(count);
    if (!files.ok())
        state.SkipWithError("the files to merge could not be written");
    for (auto _ : state) {
        state.PauseTiming();
        files.reset(count);
        state.ResumeTiming();
        const MergeResult result = merge(files.updatePath(), files.dictionaryPath());
        state.PauseTiming();
        if (result.outcome != MergeOutcome::Merged || result.added != count / 2 || files.dictionary() != expected)
            state.SkipWithError("the merge did not leave the expected rows");
        state.ResumeTiming();
    }
}

void BM_Merge(benchmark::State& state) { timeMerges(state, MergeUpdateFile); }

void BM_RowByRowScan(benchmark::State& state) { timeMerges(state, mergeRowByRow); }

} // namespace

BENCHMARK(BM_Merge)->Arg(2048)->Arg(8192)->Arg(32768)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Merge)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RowByRowScan)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
