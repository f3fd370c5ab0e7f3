// Start-up time: from process start to the main window shown with its list filled, against a bare
// web view started the same way, in turn within one run, with 1,000 to 1,000,000 keywords. Both
// are online: every http address they ask for reaches a loopback server in this process (through
// Chromium's proxy setting), which serves the maker's home page. Each program prints "ready" and
// its peak resident memory at its mark (see startup_probe.cpp and bare_webview.cpp).
//
// Run it on a display, e.g.  xvfb-run -a build/bench/bench_startup
// Without one the programs run offscreen, with home, settings and runtime folders of their own.

#include "BenchData.h"
#include "MinMax.h"
#include "core/common/SiteAddresses.h"
#include "support/HttpServer.h"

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
#include <optional>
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

// Runs `program` until it says "ready", answering its page requests meanwhile; nothing when it
// never says so.
std::optional<Reading> readingOf(const Workplace& workplace, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(workplace.environment());
    process.setStandardErrorFile(QProcess::nullDevice());
    std::optional<Reading> reading;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (!reading && process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.value(0) == "ready")
                reading = Reading{clock.nsecsElapsed() / 1e9, words.value(1).toDouble() / 1024};
        }
        if (reading)
            loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ReadyTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    // The program closes itself after its mark; it may still ask for pages until then.
    if (process.state() != QProcess::NotRunning) {
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ReadyTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return reading;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The four programs of one round, each at its mark.
enum Run { CardivexShown, CardivexLoaded, BareShown, BareLoaded, Runs };

struct Round {
    std::optional<Reading> readings[Runs];
    bool complete() const
    {
        return std::all_of(std::begin(readings), std::end(readings), [](const auto& r) { return r.has_value(); });
    }
};

Round runRound(const Workplace& workplace, int keywords)
{
    const QString home = HomePageAddress();
    const QString count = QString::number(keywords);
    Round round;
    round.readings[BareLoaded] = readingOf(workplace, QStringLiteral(BARE_WEBVIEW), {"loaded", home});
    round.readings[CardivexShown] = readingOf(workplace, workplace.probe(), {count, "shown"});
    round.readings[BareShown] = readingOf(workplace, QStringLiteral(BARE_WEBVIEW), {"shown", home});
    round.readings[CardivexLoaded] = readingOf(workplace, workplace.probe(), {count, "loaded"});
    return round;
}

// Manual time is the program's to its window shown with the list filled; the counters give the
// median, fastest and slowest of all four, the ratios and the peak memory of each main process.
void BM_StartupAgainstBareWebView(benchmark::State& state)
{
    const int keywords = int(state.range(0));
    const Workplace workplace(keywords);
    if (!workplace.ready()) {
        state.SkipWithError("cannot install the probe and its dictionary");
        return;
    }
    runRound(workplace, keywords); // the first start of each fills the caches the later ones find
    std::vector<double> seconds[Runs], peaks[Runs];
    for (auto _ : state) {
        const Round round = runRound(workplace, keywords);
        if (!round.complete()) {
            state.SkipWithError("a program never reported ready");
            return;
        }
        state.SetIterationTime(round.readings[CardivexShown]->seconds);
        for (int run = 0; run < Runs; ++run) {
            seconds[run].push_back(round.readings[run]->seconds);
            peaks[run].push_back(round.readings[run]->peakMegabytes);
        }
    }
    // Error pages finish loading too: the home page must really have come from the server.
    if (loopbackServer->requestsTo(QStringLiteral("/")).isEmpty()) {
        state.SkipWithError("no program asked the loopback server for the home page");
        return;
    }
    const char* names[Runs] = {"cardivex_shown", "cardivex_loaded", "bare_shown", "bare_loaded"};
    for (int run = 0; run < Runs; ++run) {
        const std::string name = names[run];
        state.counters[name + "_ms"] = median(seconds[run]) * 1000;
        state.counters[name + "_min_ms"] = Fastest(seconds[run]) * 1000;
        state.counters[name + "_max_ms"] = Slowest(seconds[run]) * 1000;
        state.counters[name + "_peak_MB"] = Slowest(peaks[run]);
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
    ->Iterations(5);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    HttpServer server;
    server.setTitledPage(QStringLiteral("/"), QStringLiteral("Cardivex"));
    loopbackServer = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
