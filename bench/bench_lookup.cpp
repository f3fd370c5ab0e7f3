// What each action of the keyword panel costs as the user meets it: the real handler on the shown
// main window, then the events that paint the list, with dictionaries of 1,000 to 1,000,000
// keywords. Beside each action runs its floor, in the same run: the least any program pays for it.
// The dictionaries are made once by cardivex-dict and kept under build/bench-data.
#include "BenchData.h"
#include "MinMax.h"
#include "WindowBenchMain.h"
#include "core/lookup/KeywordIndex.h"
#include "core/platform/runtime.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTest>
#include <algorithm>
#include <cstring>

namespace {

const QList<int> Sizes = {1000, 32768, 100000, 1000000};

// Shows `window` and waits until it can be painted; a window never exposed paints nothing, so
// its figures would mean nothing and the run says so.
void showExposed(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The benchmark window was never shown; paint times are not measured.");
}

KeywordPanel& shownPanel(int size)
{
    runtime::setApplicationDirectory(BenchDictionaryFolder(size));
    MDI& main = forms::form<MDI>();
    if (!main.isVisible())
        showExposed(main);
    // The first action after another file reads its index; the actions timed come after it.
    main.picLeft->txtKey->setText(QStringLiteral("x"));
    main.picLeft->txtKey->clear();
    return *main.picLeft;
}

// Paints what the action changed, as the event loop does before the user sees it.
void paint(QAbstractItemView& list)
{
    list.viewport()->repaint();
    QCoreApplication::processEvents();
}

void fullList(KeywordPanel& panel)
{
    panel.txtKey->setText(QStringLiteral("x"));
    panel.txtKey->clear();
}

void BM_Fill(benchmark::State& state)
{
    KeywordPanel& panel = shownPanel(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        panel.txtKey->setText(QStringLiteral("x"));
        state.ResumeTiming();
        panel.txtKey->clear();
        paint(*panel.lstKeys);
    }
}

void search(benchmark::State& state, bool wildcard, const QString& term)
{
    KeywordPanel& panel = shownPanel(int(state.range(0)));
    (wildcard ? panel.optWildCard : panel.optExact)->setChecked(true);
    for (auto _ : state) {
        state.PauseTiming();
        fullList(panel);
        panel.txtKey->setText(term);
        state.ResumeTiming();
        panel.txtKey_KeyPress(13);
        paint(*panel.lstKeys);
    }
    state.counters["listed"] = panel.lstKeys->model()->rowCount();
}

void BM_PrefixAll(benchmark::State& state) { search(state, false, QStringLiteral("keyword")); }
void BM_PrefixNone(benchmark::State& state) { search(state, false, QStringLiteral("zzz")); }
void BM_SubstringAll(benchmark::State& state) { search(state, true, QStringLiteral("deck")); }
void BM_SubstringNone(benchmark::State& state) { search(state, true, QStringLiteral("zzz")); }

// Two typing slips in a keyword of the middle of the list: the search finds nothing, and the
// nearest keywords are offered under the list.
const QString SlippedKeyword = QStringLiteral("Keyword numbr 50000 of the dek");

void BM_Suggest(benchmark::State& state)
{
    search(state, false, SlippedKeyword);
    state.counters["offered"] = double(forms::form<MDI>().picLeft->picNearest->offered().size());
}

void display(benchmark::State& state, bool lastRow)
{
    KeywordPanel& panel = shownPanel(int(state.range(0)));
    panel.optExact->setChecked(true);
    fullList(panel);
    for (auto _ : state) {
        state.PauseTiming();
        panel.lstKeys->clearSelection();
        panel.txtKey->setText(QStringLiteral("no such keyword"));
        if (lastRow)
            panel.lstKeys->setCurrentIndex(panel.lstKeys->model()->index(int(state.range(0)) - 1, 0));
        state.ResumeTiming();
        panel.cmdDisplay_Click();
        QCoreApplication::processEvents();
    }
}

void BM_DisplayNoMatch(benchmark::State& state) { display(state, false); }
void BM_DisplayLastRow(benchmark::State& state) { display(state, true); }

// A term from outside that names no keyword, found by its words. Every keyword holds "deck" and its
// own number: the last row's number alone is one keyword, which is displayed; a twentieth of the
// size begins eleven numbers (50000 and 500000 to 500009 at a million), listed on a page of ours;
// "deck" alone lists every keyword.
QString wordTerm(int size, const QString& kind)
{
    if (kind == QLatin1String("one"))
        return QStringLiteral("%1 deck").arg(size - 1);
    if (kind == QLatin1String("several"))
        return QStringLiteral("deck %1").arg(size / 20);
    return QStringLiteral("DECK");
}

void displayByWords(benchmark::State& state, const QString& kind)
{
    const int size = int(state.range(0));
    KeywordPanel& panel = shownPanel(size);
    const QString term = wordTerm(size, kind);
    for (auto _ : state) {
        state.PauseTiming();
        fullList(panel);
        state.ResumeTiming();
        panel.DisplayKeyword(term);
        paint(*panel.lstKeys);
    }
    state.counters["listed"] = panel.lstKeys->model()->rowCount();
}

void BM_WordsOne(benchmark::State& state) { displayByWords(state, QStringLiteral("one")); }
void BM_WordsSeveral(benchmark::State& state) { displayByWords(state, QStringLiteral("several")); }
void BM_WordsAll(benchmark::State& state) { displayByWords(state, QStringLiteral("all")); }

// Floors: the same work with everything already in memory and nothing of the program around it.

QStringList keywords(int size)
{
    QStringList all;
    all.reserve(size);
    for (int row = 0; row < size; ++row)
        all << KeywordOf(row);
    return all;
}

void BM_FloorFill(benchmark::State& state)
{
    const QStringList all = keywords(int(state.range(0)));
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    showExposed(view);
    for (auto _ : state) {
        model.setStringList(all);
        paint(view);
    }
}

void BM_FloorSearch(benchmark::State& state)
{
    const QByteArray lowered = keywords(int(state.range(0))).join(QLatin1Char('\n')).toLower().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(lowered.constData(), size_t(lowered.size()), "zzz", 3));
}

void BM_FloorDisplay(benchmark::State& state)
{
    std::vector<QByteArray> lowered;
    for (const QString& keyword : keywords(int(state.range(0))))
        lowered.push_back(keyword.toLower().toUtf8());
    const QByteArray wanted = "no such keyword";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::find(lowered.begin(), lowered.end(), wanted));
}

// The nearest keywords alone, from an index in memory, with nothing of the window around them.
void BM_FloorSuggest(benchmark::State& state)
{
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(index.NearestKeywords(SlippedKeyword, 5));
}

// The word index's own answer, from an index in memory.
void floorWords(benchmark::State& state, const QString& kind)
{
    const int size = int(state.range(0));
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords(size));
    const QString term = wordTerm(size, kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.WordMatches(term));
    state.counters["found"] = double(index.WordMatches(term).size());
}

void BM_FloorWordsOne(benchmark::State& state) { floorWords(state, QStringLiteral("one")); }
void BM_FloorWordsSeveral(benchmark::State& state) { floorWords(state, QStringLiteral("several")); }
void BM_FloorWordsAll(benchmark::State& state) { floorWords(state, QStringLiteral("all")); }

void sized(benchmark::internal::Benchmark* benchmark)
{
    for (int size : Sizes)
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kMillisecond);
    ReportMinMax(benchmark);
}

} // namespace

BENCHMARK(BM_DisplayNoMatch)->Apply(sized);
BENCHMARK(BM_DisplayLastRow)->Apply(sized);
BENCHMARK(BM_FloorDisplay)->Apply(sized);
BENCHMARK(BM_PrefixAll)->Apply(sized);
BENCHMARK(BM_PrefixNone)->Apply(sized);
BENCHMARK(BM_SubstringAll)->Apply(sized);
BENCHMARK(BM_SubstringNone)->Apply(sized);
BENCHMARK(BM_Suggest)->Apply(sized);
BENCHMARK(BM_FloorSearch)->Apply(sized);
BENCHMARK(BM_Fill)->Apply(sized);
BENCHMARK(BM_FloorFill)->Apply(sized);
BENCHMARK(BM_FloorSuggest)->Apply(sized);
BENCHMARK(BM_WordsOne)->Apply(sized);
BENCHMARK(BM_WordsSeveral)->Apply(sized);
BENCHMARK(BM_WordsAll)->Apply(sized);
BENCHMARK(BM_FloorWordsOne)->Apply(sized);
BENCHMARK(BM_FloorWordsSeveral)->Apply(sized);
BENCHMARK(BM_FloorWordsAll)->Apply(sized);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
