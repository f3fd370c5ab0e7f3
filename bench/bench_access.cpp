// Importing an Access file of 100,000 rows: cardivex-dict import as File ▸ Update runs it (a
// child process that reads the file with libmdb and writes a file of ours, its key derived),
// the read alone in this process, and the floor, mdb-export writing the same rows as CSV.
#include "AccessWriter.h"
#include "BenchMain.h"
#include "MinMax.h"
#include "core/access/AccessFile.h"
#include "core/dictionary/modDB.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace {

// Holds an Access file of `rows` rows in a temporary folder of its own, each row a keyword, a link
// and UpdateMarker, written with DictionaryPassword; the import writes its output beside it.
class AccessFile {
public:
    explicit AccessFile(int rows)
    {
        std::vector<std::vector<access_writer::Value>> values;
        values.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            values.push_back({QStringLiteral("Keyword %1").arg(i),
                              QStringLiteral("https://example.org/tarot/%1.html").arg(i), UpdateMarker});
        access_writer::Database database;
        database.password = DictionaryPassword;
        database.tables = {access_writer::TarotTable(values)};
        QFile file(path());
        const QByteArray bytes = access_writer::Write(database);
        // m_ok stays false when Write returns no bytes, the file cannot be opened or fewer bytes
        // are written; BM_ImportAccess checks ok() and reports an error instead of timing a
        // missing file.
        m_ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.filePath(QStringLiteral("update.mdb")); }
    QString output() const { return m_dir.filePath(QStringLiteral("update.dll")); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Each row count's file is made on its first call, outside any timed loop, and kept for the whole
// run, so all three benchmarks read the same file.
const AccessFile& accessFileOf(int rows)
{
    static std::map<int, std::unique_ptr<AccessFile>> files;
    auto& file = files[rows];
    if (!file)
        file = std::make_unique<AccessFile>(rows);
    return *file;
}

// True only when the program finishes within 60 seconds with a normal exit and code 0; a program
// that cannot start fails the wait. Standard output goes to the null device, so mdb-export's CSV
// costs no copying.
bool runs(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_ImportAccess(benchmark::State& state)
{
    const AccessFile& file = accessFileOf(int(state.range(0)));
    for (auto _ : state) {
        // The previous iteration's output is removed untimed, so every timed import writes a new
        // file.
        state.PauseTiming();
        QFile::remove(file.output());
        state.ResumeTiming();
        if (!file.ok() || !runs(QStringLiteral(CARDIVEX_DICT), {QStringLiteral("import"), file.path(), file.output()}))
            state.SkipWithError("the import failed");
    }
}

void BM_ReadAccess(benchmark::State& state)
{
    const AccessFile& file = accessFileOf(int(state.range(0)));
    for (auto _ : state) {
        std::vector<DictionaryRow> rows;
        // The read also fails when it returns fewer or more rows than were written.
        if (!ReadAccessDictionary(file.path(), rows) || rows.size() != size_t(state.range(0)))
            state.SkipWithError("the read failed");
    }
}

void BM_FloorImportAccess(benchmark::State& state)
{
    const AccessFile& file = accessFileOf(int(state.range(0)));
    for (auto _ : state) {
        if (!runs(QStringLiteral("mdb-export"), {file.path(), QStringLiteral("tarot")}))
            state.SkipWithError("mdb-export failed");
    }
}

// One iteration per repetition, five repetitions, timed in wall-clock time, since most of the
// import runs in a child process whose time this process's CPU time would miss.
void sized(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
    ReportMinMax(benchmark);
}

} // namespace

BENCHMARK(BM_ImportAccess)->Apply(sized);
BENCHMARK(BM_ReadAccess)->Apply(sized);
BENCHMARK(BM_FloorImportAccess)->Apply(sized);

CARDIVEX_BENCHMARK_MAIN()
