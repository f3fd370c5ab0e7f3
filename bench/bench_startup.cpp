// Start-up time: from process start to the main window shown with 1,000 keywords listed, against
// a bare web view showing about:blank, started the same way and in turn within one run. Each
// program prints "ready" at its mark (see startup_probe.cpp and bare_webview.cpp).
//
// Run it on a display, e.g.  xvfb-run -a build/bench/bench_startup
// Without one the programs run offscreen. They run without a network (unshare -n), so that
// nothing they start reaches a web site, with home, settings and runtime folders of their own.

#include "core/dictionary/DictionaryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

constexpr int Keywords = 1000;
constexpr int ReadyTimeoutMs = 60000;

// The probe installed beside a dictionary of 1,000 keywords, and the folders every program gets.
class Workplace {
public:
    Workplace()
    {
        const QDir root(m_root.path());
        root.mkpath("app");
        root.mkpath("home");
        root.mkpath("runtime");
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::vector<DictionaryRow> rows;
        for (int i = 0; i < Keywords; ++i)
            rows.push_back(
                {QStringLiteral("Keyword %1").arg(i), QStringLiteral("https://example.org/%1").arg(i), QString()});
        m_ready = QFile::copy(QStringLiteral(STARTUP_PROBE), probe()) &&
                  CreateDictionaryFile(root.filePath("app/tarot.dll"), rows).ok();
    }

    bool ready() const { return m_ready; }
    QString probe() const { return QDir(m_root.path()).filePath("app/startup_probe"); }

    QProcessEnvironment environment() const
    {
        const QDir root(m_root.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains("DISPLAY") && !environment.contains("QT_QPA_PLATFORM"))
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
        environment.insert("XDG_CACHE_HOME", root.filePath("home/.cache"));
        environment.insert("XDG_DATA_HOME", root.filePath("home/.local/share"));
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        return environment;
    }

private:
    QTemporaryDir m_root;
    bool m_ready = false;
};

// Seconds from starting `program` to its "ready" line; nothing when it never says so.
std::optional<double> secondsToReady(const Workplace& workplace, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(workplace.environment());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start("unshare", QStringList{"-n", "--", program} + arguments);
    std::optional<double> seconds;
    while (!seconds && process.waitForReadyRead(ReadyTimeoutMs))
        while (!seconds && process.canReadLine())
            if (process.readLine().trimmed() == "ready")
                seconds = clock.nsecsElapsed() / 1e9;
    if (!process.waitForFinished(ReadyTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Round {
    std::optional<double> cardivex;
    std::optional<double> bareShown;
    std::optional<double> bareLoaded;
    bool complete() const { return cardivex && bareShown && bareLoaded; }
};

Round runRound(const Workplace& workplace)
{
    Round round;
    round.bareLoaded = secondsToReady(workplace, QStringLiteral(BARE_WEBVIEW), {"loaded"});
    round.cardivex = secondsToReady(workplace, workplace.probe(), {QString::number(Keywords)});
    round.bareShown = secondsToReady(workplace, QStringLiteral(BARE_WEBVIEW), {"shown"});
    return round;
}

// Manual time is the program's; the counters give the medians of all three and the ratios.
void BM_StartupAgainstBareWebView(benchmark::State& state)
{
    if (QProcess::execute("unshare", {"-n", "true"}) != 0) {
        state.SkipWithError("needs unshare -n, so that the programs reach no web site");
        return;
    }
    const Workplace workplace;
    if (!workplace.ready()) {
        state.SkipWithError("cannot install the probe and its dictionary");
        return;
    }
    runRound(workplace); // the first start of each fills the caches the later ones find
    std::vector<double> cardivex, bareShown, bareLoaded;
    for (auto _ : state) {
        const Round round = runRound(workplace);
        if (!round.complete()) {
            state.SkipWithError("a program never reported ready");
            return;
        }
        state.SetIterationTime(*round.cardivex);
        cardivex.push_back(*round.cardivex);
        bareShown.push_back(*round.bareShown);
        bareLoaded.push_back(*round.bareLoaded);
    }
    state.counters["cardivex_ms"] = median(cardivex) * 1000;
    state.counters["bare_shown_ms"] = median(bareShown) * 1000;
    state.counters["bare_loaded_ms"] = median(bareLoaded) * 1000;
    state.counters["ratio_to_shown"] = median(cardivex) / median(bareShown);
    state.counters["ratio_to_loaded"] = median(cardivex) / median(bareLoaded);
}

BENCHMARK(BM_StartupAgainstBareWebView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
