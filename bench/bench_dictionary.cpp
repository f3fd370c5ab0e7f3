// What a click costs: opening the dictionary and walking all its rows, as every handler does, set
// beside the floor of the same walk over an open, keyed SQLCipher handle; and what the first open
// of a file in a run costs, which derives the key on a machine that never opened the file and reads
// it from the store on one that did.

#include "BenchMain.h"
#include "MinMax.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace {

std::vector<DictionaryRow> sampleRows(qsizetype count)
{
    std::vector<DictionaryRow> rows;
    rows.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("Keyword %1").arg(i),
                        QStringLiteral("https://en.wikipedia.org/wiki/Keyword_%1").arg(i), std::nullopt});
    return rows;
}

QTemporaryDir& workDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

// A new file with its own salt, so nothing derived for another file applies to it.
QString makeDictionary(qsizetype rowCount, const QString& name)
{
    const QString path = workDirectory().filePath(name);
    FileLayout layout;
    layout.replace = true;
    return CreateDictionaryFile(path, sampleRows(rowCount), layout) ? path : QString();
}

// One file per row count, made on first use and kept for the whole run.
QString dictionaryWithRows(qsizetype rowCount)
{
    static std::map<qsizetype, QString> made;
    QString& path = made[rowCount];
    if (path.isEmpty())
        path = makeDictionary(rowCount, QStringLiteral("tarot-%1.dll").arg(rowCount));
    return path;
}

// The row walk of a list fill: every row's Key, read by name.
qsizetype walkKeys(Recordset& rows)
{
    qsizetype characters = 0;
    for (const Recordset& row : rows.Rows()) {
        if (const Recordset::Value key = row.field(QStringLiteral("Key")))
            characters += key->size();
    }
    return characters;
}

bool openAndWalk(const QString& path, benchmark::State& state)
{
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, path); !opened) {
        state.SkipWithError(opened.error().toLocal8Bit().constData());
        return false;
    }
    benchmark::DoNotOptimize(walkKeys(*dictionary.rows));
    return true;
}

void BM_OpenAndWalk(benchmark::State& state)
{
    const QString path = dictionaryWithRows(state.range(0));
    // The first open derives the key; what a click pays is every open after it.
    if (!openAndWalk(path, state))
        return;
    for (auto _ : state) {
        if (!openAndWalk(path, state))
            break;
    }
}
BENCHMARK(BM_OpenAndWalk)->Arg(1000)->Arg(32768)->Unit(benchmark::kMillisecond);

struct KeyedHandle {
    sqlite3* db = nullptr;
    ~KeyedHandle() { sqlite3_close_v2(db); }

    bool open(const QString& path)
    {
        const QByteArray keyPragma = "PRAGMA key = '" + DictionaryPassword.toUtf8() + "';";
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, keyPragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// Key is the table's first column.
qsizetype walkKeys(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "Select * from tarot", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    qsizetype bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        bytes += sqlite3_column_bytes(statement, 0);
    }
    sqlite3_finalize(statement);
    return bytes;
}

void BM_SqliteWalkFloor(benchmark::State& state)
{
    KeyedHandle handle;
    if (!handle.open(dictionaryWithRows(state.range(0))) || walkKeys(handle.db) < 0) {
        state.SkipWithError("the file cannot be opened and read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(walkKeys(handle.db));
}
BENCHMARK(BM_SqliteWalkFloor)->Arg(1000)->Arg(32768)->Unit(benchmark::kMillisecond);

// An earlier run of the program on this machine opens the file: the tool, which shares this run's
// cache folder (TempCacheFolder), derives the key and stores it.
bool openedByAnEarlierRun(const QString& path)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral(CARDIVEX_DICT), {QStringLiteral("check"), path});
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The first open of a file in a run: the key is derived on a machine that never opened the file,
// and read from the store on one where an earlier run did.
void BM_FirstOpenAndWalk(benchmark::State& state, bool openedBefore)
{
    int fileNumber = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = makeDictionary(state.range(0), QStringLiteral("fresh-%1.dll").arg(++fileNumber));
        const bool ready = !openedBefore || openedByAnEarlierRun(path);
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the tool did not open the file");
            break;
        }
        if (!openAndWalk(path, state))
            break;
    }
}

// Each repetition opens one new file once, so that the spread of single opens shows.
void oneNewFileEach(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    ReportMinMax(benchmark);
}
BENCHMARK_CAPTURE(BM_FirstOpenAndWalk, derived, false)->Apply(oneNewFileEach);
BENCHMARK_CAPTURE(BM_FirstOpenAndWalk, stored, true)->Apply(oneNewFileEach);

} // namespace

CARDIVEX_BENCHMARK_MAIN()
