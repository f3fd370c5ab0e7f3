// Start-up time: from process start to the main window shown, to its list holding every keyword
// and to the home page loaded, against a bare web view started the same way (shown, page loaded),
// in turn within one run, with 1,000 to 1,000,000 keywords. Both are online: every http address
// they ask for reaches a loopback server in this process (through Chromium's proxy setting),
// which serves the maker's home page. Each program prints each mark's name and its peak resident
// memory as it reaches it (see startup_probe.cpp and bare_webview.cpp).
//
// Run it on a display, e.g.  xvfb-run -a build/bench/bench_startup
// Without one the programs run offscreen, with home, settings and runtime folders of their own.

#include "BenchData.h"
#include "MinMax.h"
#include "core/common/SiteAddresses.h"
#include "support/HttpServer.h"
#include "support/TempUserPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int ReadyTimeoutMs = 60000;

HttpServer* loopbackServer = nullptr;

// The probe installed beside a dictionary of `keywords` rows, and the folders every program gets.
class Workplace {
public:
    explicit Workplace(int keywords)
    {
        const QDir root(m_root.path());
        root.mkpath("app");
        root.mkpath("home");
        root.mkpath("runtime");
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_ready =
            QFile::copy(QStringLiteral(STARTUP_PROBE), probe()) &&
            QFile::copy(BenchDictionaryFolder(keywords) + QStringLiteral("/tarot.dll"), root.filePath("app/tarot.dll"));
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
        // Every http address goes to the loopback server; nothing else reaches out.
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                           QStringLiteral("--proxy-server=%1 --disable-background-networking "
                                          "--disable-component-update")
                               .arg(loopbackServer->address()));
        return environment;
    }

private:
    QTemporaryDir m_root;
    bool m_ready = false;
};

struct Reading {
    double seconds = 0;
    double peakMegabytes = 0;
};

// Each mark a program reported, by name.
using Readings = std::map<std::string, Reading>;

// Runs `program` until it ends, answering its page requests meanwhile, with the moment of each
// mark it reported; it ends itself after its last mark.
Readings readingsOf(const Workplace& workplace, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(workplace.environment());
    process.setStandardErrorFile(QProcess::nullDevice());
    Readings readings;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            readings[words.value(0).toStdString()] = {clock.nsecsElapsed() / 1e9, words.value(1).toDouble() / 1024};
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ReadyTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return readings;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The marks of one round: each program's, by the program's name and the mark's.
enum Mark { CardivexShown, CardivexListed, CardivexLoaded, BareShown, BareLoaded, Marks };
constexpr const char* MarkNames[Marks] = {"cardivex_shown", "cardivex_listed", "cardivex_loaded", "bare_shown",
                                          "bare_loaded"};

struct Round {
    std::optional<Reading> readings[Marks];
    bool complete() const
    {
        return std::all_of(std::begin(readings), std::end(readings), [](const auto& r) { return r.has_value(); });
    }
};

std::optional<Reading> markOf(const Readings& readings, const char* name)
{
    const auto found = readings.find(name);
    return found == readings.end() ? std::nullopt : std::optional<Reading>(found->second);
}

// The bare view and the program in turn, each started afresh.
Round runRound(const Workplace& workplace, int keywords)
{
    const Readings bare = readingsOf(workplace, QStringLiteral(BARE_WEBVIEW), {HomePageAddress()});
    const Readings cardivex = readingsOf(workplace, workplace.probe(), {QString::number(keywords)});
    Round round;
    round.readings[BareShown] = markOf(bare, "shown");
    round.readings[BareLoaded] = markOf(bare, "loaded");
    round.readings[CardivexShown] = markOf(cardivex, "shown");
    round.readings[CardivexListed] = markOf(cardivex, "listed");
    round.readings[CardivexLoaded] = markOf(cardivex, "loaded");
    return round;
}

// Manual time is the program's to its window shown; the counters give the median, fastest and
// slowest of every mark, the ratios to the bare view and the peak memory of each main process.
void BM_StartupAgainstBareWebView(benchmark::State& state)
{
    const int keywords = int(state.range(0));
    const Workplace workplace(keywords);
    if (!workplace.ready()) {
        state.SkipWithError("cannot install the probe and its dictionary");
        return;
    }
    runRound(workplace, keywords); // the first start of each fills the caches the later ones find
    std::vector<double> seconds[Marks], peaks[Marks];
    for (auto _ : state) {
        const Round round = runRound(workplace, keywords);
        if (!round.complete()) {
            state.SkipWithError("a program never reported ready");
            return;
        }
        state.SetIterationTime(round.readings[CardivexShown]->seconds);
        for (int mark = 0; mark < Marks; ++mark) {
            seconds[mark].push_back(round.readings[mark]->seconds);
            peaks[mark].push_back(round.readings[mark]->peakMegabytes);
        }
    }
    // Error pages finish loading too: the home page must really have come from the server.
    if (loopbackServer->requestsTo(QStringLiteral("/")).isEmpty()) {
        state.SkipWithError("no program asked the loopback server for the home page");
        return;
    }
    for (int mark = 0; mark < Marks; ++mark) {
        const std::string name = MarkNames[mark];
        state.counters[name + "_ms"] = median(seconds[mark]) * 1000;
        state.counters[name + "_min_ms"] = Fastest(seconds[mark]) * 1000;
        state.counters[name + "_max_ms"] = Slowest(seconds[mark]) * 1000;
        state.counters[name + "_peak_MB"] = Slowest(peaks[mark]);
    }
    state.counters["ratio_shown"] = median(seconds[CardivexShown]) / median(seconds[BareShown]);
    state.counters["ratio_loaded"] = median(seconds[CardivexLoaded]) / median(seconds[BareLoaded]);
}

BENCHMARK(BM_StartupAgainstBareWebView)
    ->Arg(1000)
    ->Arg(32768)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

} // namespace

int main(int argc, char* argv[])
{
    // Each program started gets a workplace of its own; this one keeps whatever else is started
    // out of the user's files too.
    static const TempUserPlaces places;
    QCoreApplication app(argc, argv);
    HttpServer server;
    server.setTitledPage(QStringLiteral("/"), QStringLiteral("Cardivex"));
    loopbackServer = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
