// The search inside 10,000 kept definitions as the user meets it: the handler on the shown main
// window (the query, the excerpts and the page of results), and the same until the home view has
// loaded that page; beside them their floors, the index's own query with nothing built from it,
// and the engine showing a page of ours with nothing on it.
// Then the index of 10,000 pages built anew on the indexer's worker. The pages are made up from
// the words of definitions, 1 to 3 KB each, the same in every run.

// Before any Qt header: Xapian names a member "slots", which Qt's keyword macros would rewrite.
#include <xapian.h>

#include "BenchData.h"
#include "MinMax.h"
#include "WindowBenchMain.h"
#include "core/fulltext/Folding.h"
#include "core/fulltext/SearchIndexer.h"
#include "core/platform/runtime.h"
#include "gui/fulltext/SearchDefinitions.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "core/views/TermPage.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {

constexpr int Pages = 10000;

const QStringList Vocabulary =
    QStringLiteral(
        "the of and a to in is that it as for with was on by this are be from or an which his her their card cards "
        "reading readings meaning meanings suit suits arcana major minor deck decks spread spreads upright reversed "
        "symbol symbols symbolism represents represented figure figures image images shows shown tradition traditions "
        "history italian french game games played divination occult esoteric interpretation querent question energy "
        "change journey beginning ending balance wisdom intuition emotion love relationship conflict victory defeat "
        "loss success abundance material spiritual element elements fire water air earth sword swords cup cups wand "
        "wands pentacle pentacles coin coins court king queen knight page ace trump trumps astrological planet zodiac "
        "often usually sometimes associated depicted holding holds standing seated robe crown throne pillar moon sun "
        "star tower hermit lantern lion dog angel devil chains wheel fortune justice scales temperance strength death "
        "judgement world fool magician priestess empress emperor hierophant lovers chariot hanged man design painted "
        "paintings artist published edition golden dawn order hermetic kabbalah letter path tree life alchemy mystical "
        "ritual ceremony magic practice modern ancient renaissance medieval noble family duke milan s\u00e9ance "
        "Z\u00fcrich na\u00efve")
        .split(QLatin1Char(' '));

// The words of a definition, the common ones far more often than the rare, as in any text.
QString madeUpText(std::mt19937& random)
{
    std::vector<double> weights;
    for (qsizetype i = 0; i < Vocabulary.size(); ++i)
        weights.push_back(1.0 / std::pow(double(i + 1), 0.8));
    std::discrete_distribution<qsizetype> word(weights.begin(), weights.end());
    std::uniform_int_distribution<int> size(1000, 3000), sentence(8, 22);
    QString text;
    for (const int length = size(random); text.size() < length;) {
        QString words;
        for (int n = sentence(random); n > 0; --n)
            words += Vocabulary[word(random)] + QLatin1Char(' ');
        words[0] = words[0].toUpper();
        text += words.trimmed() + QStringLiteral(". ");
    }
    return text;
}

const QList<IndexedPage>& madeUpPages()
{
    static const QList<IndexedPage> pages = [] {
        std::mt19937 random(28);
        QList<IndexedPage> made;
        for (int i = 0; i < Pages; ++i) {
            const QString keyword = KeywordOf(i);
            made.append({QStringLiteral("https://example.org/page/%1").arg(i), keyword, keyword, madeUpText(random)});
        }
        return made;
    }();
    return pages;
}

// The queries timed: a word on nearly every page, a word with an ending, a phrase, a rare
// accented word, and a word on no page.
const QStringList Queries = {QStringLiteral("cards"), QStringLiteral("painted"), QStringLiteral("\"golden dawn\""),
                             QStringLiteral("seance"), QStringLiteral("unicorn")};

SearchDefinitions& shownSearch()
{
    static bool indexed = false;
    MDI& main = forms::form<MDI>();
    if (!std::exchange(indexed, true)) {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            qWarning("The benchmark window was never shown; the page is not drawn.");
        main.searchDefinitions->Indexer().Rebuild([] { return madeUpPages(); });
        main.searchDefinitions->Indexer().WaitUntilIdle();
    }
    return *main.searchDefinitions;
}

void BM_Search(benchmark::State& state)
{
    SearchDefinitions& search = shownSearch();
    qsizetype next = 0;
    for (auto _ : state)
        search.ShowResults(Queries[next++ % Queries.size()]);
}

void BM_SearchShown(benchmark::State& state)
{
    SearchDefinitions& search = shownSearch();
    WebBrowser& home = *forms::form<frmMain>().WB;
    qsizetype next = 0;
    for (auto _ : state) {
        QSignalSpy loaded(&home, &WebBrowser::DocumentComplete);
        search.ShowResults(Queries[next++ % Queries.size()]);
        if (!loaded.wait(10000))
            state.SkipWithError("the page of results never loaded");
    }
}

// The least any page of ours costs the engine to show: the page of a term, with nothing found.
void BM_FloorShown(benchmark::State& state)
{
    shownSearch();
    WebBrowser& home = *forms::form<frmMain>().WB;
    for (auto _ : state) {
        QSignalSpy loaded(&home, &WebBrowser::DocumentComplete);
        home.ShowTerm(QStringLiteral("unicorn"), std::nullopt);
        if (!loaded.wait(10000))
            state.SkipWithError("the term's page never loaded");
    }
}

// Xapian alone: the query parsed as the index does and its best 50 pages found, nothing read from them.
void BM_FloorQuery(benchmark::State& state)
{
    const std::string folder = shownSearch().Indexer().Index().folder().toStdString();
    const Xapian::Stem stem("english");
    qsizetype next = 0;
    for (auto _ : state) {
        const Xapian::Database index(folder);
        Xapian::QueryParser parser;
        parser.set_stemmer(stem);
        parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
        parser.set_default_op(Xapian::Query::OP_AND);
        Xapian::Enquire enquire(index);
        enquire.set_query(parser.parse_query(FoldForSearch(Queries[next++ % Queries.size()]).toStdString(),
                                             Xapian::QueryParser::FLAG_PHRASE));
        benchmark::DoNotOptimize(enquire.get_mset(0, 50).size());
    }
}

void BM_Index(benchmark::State& state)
{
    const QTemporaryDir folder;
    SearchIndexer indexer(folder.filePath(QStringLiteral("search")));
    madeUpPages();
    for (auto _ : state) {
        indexer.Rebuild([] { return madeUpPages(); });
        indexer.WaitUntilIdle();
    }
    qint64 bytes = 0;
    for (QDirIterator files(indexer.Index().folder(), QDir::Files); files.hasNext();)
        bytes += QFileInfo(files.next()).size();
    state.counters["index_MB"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_Search)->Arg(Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(ReportMinMax);
BENCHMARK(BM_SearchShown)->Arg(Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(ReportMinMax);
BENCHMARK(BM_FloorShown)->Arg(Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(ReportMinMax);
BENCHMARK(BM_FloorQuery)->Arg(Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(ReportMinMax);
BENCHMARK(BM_Index)->Arg(Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->Apply(ReportMinMax);

int main(int argc, char** argv)
{
    // The dictionary the windows read.
    return RunWindowBenchmarks(argc, argv, [] { runtime::setApplicationDirectory(BenchDictionaryFolder(1000)); });
}
