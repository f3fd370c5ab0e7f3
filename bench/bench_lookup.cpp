// What a keyword search or a Display costs with a large dictionary: opening the file, walking
// its rows, matching, and refilling the keyword list, through the functions the handlers call.
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordList.h"
#include "core/lookup/modDict.h"
#include "gui/lookup/KeywordPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr int Rows = 32768;

const QString& dictionaryPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("tarot.dll"));
        std::vector<DictionaryRow> rows;
        for (int i = 0; i < Rows; ++i)
            rows.push_back({QStringLiteral("Keyword number %1 of the deck").arg(i),
                            QStringLiteral("https://example.org/wiki/Keyword_%1").arg(i), QString()});
        CreateDictionaryFile(file, rows);
        Dictionary warm; // pays the key derivation once, as the program's first open does
        OpenDictionary(warm, file);
        return file;
    }();
    return path;
}

void LookupNoMatch(benchmark::State& state)
{
    for (auto _ : state) {
        Dictionary dictionary;
        OpenDictionary(dictionary, dictionaryPath());
        benchmark::DoNotOptimize(FindKeyword(*dictionary.rows, QStringLiteral("no such keyword")));
    }
}

void OpenOnly(benchmark::State& state)
{
    for (auto _ : state) {
        Dictionary dictionary;
        benchmark::DoNotOptimize(OpenDictionary(dictionary, dictionaryPath()));
    }
}

void OpenAndWalk(benchmark::State& state)
{
    for (auto _ : state) {
        QStringList keywords;
        benchmark::DoNotOptimize(ReadAllKeywords(dictionaryPath(), keywords));
    }
}

void MatchOnly(benchmark::State& state, bool wildcard, QString term)
{
    QStringList keywords;
    ReadAllKeywords(dictionaryPath(), keywords);
    for (auto _ : state)
        benchmark::DoNotOptimize(wildcard ? WildcardMatches(keywords, term) : ExactMatches(keywords, term));
}

void FillOnly(benchmark::State& state)
{
    QStringList keywords;
    ReadAllKeywords(dictionaryPath(), keywords);
    KeywordPanel panel;
    for (auto _ : state)
        panel.ShowKeywords(keywords);
}

// The whole search as the handlers run it: open, walk, match, refill the list.
void Search(benchmark::State& state, bool wildcard, QString term)
{
    KeywordPanel panel;
    for (auto _ : state) {
        QStringList keywords;
        ReadAllKeywords(dictionaryPath(), keywords);
        panel.ShowKeywords(wildcard ? WildcardMatches(keywords, term) : ExactMatches(keywords, term));
    }
    state.counters["listed"] = panel.lstKeys->topLevelItemCount();
}

} // namespace

BENCHMARK(LookupNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MatchOnly, exact_all, false, QStringLiteral("keyword"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MatchOnly, wildcard_none, true, QStringLiteral("zzz"))->Unit(benchmark::kMillisecond);
BENCHMARK(FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, exact_all_match, false, QStringLiteral("keyword"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, exact_no_match, false, QStringLiteral("zzz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, wildcard_all_match, true, QStringLiteral("deck"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, wildcard_no_match, true, QStringLiteral("zzz"))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
