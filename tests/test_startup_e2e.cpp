// The real program, started as a user starts it, on a virtual display of its own.

#include "core/platform/settings.h"
#include "core/platform/twips.h"
#include "core/shell/ReminderSetting.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"
#include "support/WestonSession.h"
#include "support/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

const QString MainCaption = QStringLiteral("Cardivex v1.10");
const QString BoxCaption = QStringLiteral("Cardivex");
const QString ProgramName = QStringLiteral("cardivex");
constexpr int KeywordPanelWidth = 2925; // twips, at the main window's left edge
constexpr int WaitMs = 60000;

QStringList manyKeywords(int count)
{
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords << QStringLiteral("Keyword number %1").arg(i);
    return keywords;
}

// The program installed in a folder of its own beside its dictionary, with a home, settings and
// runtime folder of its own. It runs without a network, so it cannot reach any web site.
class Installation {
public:
    Installation(const XvfbDisplay& display, const QStringList& keywords) : m_display(display)
    {
        const QDir root(m_root.path());
        root.mkpath("app");
        root.mkpath("home/.config");
        root.mkpath("runtime");
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_ready = QFile::copy(QStringLiteral(CARDIVEX_PROGRAM), root.filePath("app/" + ProgramName)) &&
                  CreateDictionaryFile(root.filePath("app/tarot.dll"), rowsWithKeys(keywords)).ok();
    }

    bool ready() const { return m_ready; }
    QString configFolder() const { return QDir(m_root.path()).filePath("home/.config"); }
    QString lockFile() const { return QDir(m_root.path()).filePath("runtime/" + ProgramName + ".lock"); }

    QString historyFile() const { return QDir(m_root.path()).filePath("home/.local/share/cardivex/history"); }

    std::unique_ptr<QProcess> start(const QStringList& arguments = {}) const
    {
        return start(arguments, environment());
    }
    // What the program says on standard error goes to `errorFile`, when one is named.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QProcessEnvironment& environment,
                                    const QString& errorFile = QString()) const
    {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        if (errorFile.isEmpty())
            program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            program->setStandardErrorFile(errorFile);
        program->start("unshare",
                       QStringList{"-n", "--", QDir(m_root.path()).filePath("app/" + ProgramName)} + arguments);
        return program;
    }

    QProcessEnvironment environment() const
    {
        const QDir root(m_root.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", configFolder());
        environment.insert("XDG_CACHE_HOME", root.filePath("home/.cache"));
        environment.insert("XDG_DATA_HOME", root.filePath("home/.local/share"));
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        return environment;
    }

private:
    const XvfbDisplay& m_display;
    QTemporaryDir m_root;
    bool m_ready = false;
};

bool finishedCleanly(QProcess& program)
{
    return program.waitForFinished(WaitMs) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// Asks the program's window titled `title` to close until the program ends cleanly: a request
// that reaches a window the program is still setting up may be lost, as a click there would be.
// Empty when it did; otherwise how it ended, for the failure's message.
QString closedCleanly(XvfbDisplay& display, const QString& title, QProcess& program)
{
    for (QDeadlineTimer deadline(WaitMs); !deadline.hasExpired();) {
        const auto windows = display.shownWindows(title);
        if (!windows.isEmpty())
            display.requestClose(windows.first());
        if (program.waitForFinished(2000))
            break;
    }
    if (program.state() != QProcess::NotRunning)
        return QStringLiteral("the program is still running");
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return QStringLiteral("the program ended with %1 %2")
            .arg(program.exitStatus() == QProcess::CrashExit ? "a crash, signal or code" : "code")
            .arg(program.exitCode());
    return {};
}

// The window's picture once two grabs in a row agree; a null image when it never settles.
QImage settledPicture(const XvfbDisplay& display, const XvfbDisplay::Window& window)
{
    QImage previous;
    for (QDeadlineTimer deadline(WaitMs); !deadline.hasExpired();) {
        QTest::qWait(200);
        QImage current = display.grab(window);
        if (!current.isNull() && current == previous)
            return current;
        previous = std::move(current);
    }
    return QImage();
}

int differingPixels(const QImage& one, const QImage& other)
{
    int differing = 0;
    for (int y = 0; y < std::min(one.height(), other.height()); ++y)
        for (int x = 0; x < std::min(one.width(), other.width()); ++x)
            differing += one.pixel(x, y) != other.pixel(x, y);
    return differing;
}

// A user of the machine made for one test and removed after it: another user, as on a shared computer.
class ThrowawayUser {
public:
    ThrowawayUser() : m_name(QStringLiteral("cdxtest%1").arg(QCoreApplication::applicationPid()))
    {
        if (QProcess::execute("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", m_name}) != 0)
            return;
        if (const passwd* entry = ::getpwnam(m_name.toLocal8Bit().constData())) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
        }
    }
    ~ThrowawayUser() { QProcess::execute("userdel", {m_name}); }
    bool made() const { return m_uid != 0; }

    // Starts `program` as this user.
    void start(QProcess& process, const QString& program, const QStringList& arguments) const
    {
        process.setChildProcessModifier([uid = m_uid, gid = m_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
        process.start(program, arguments);
    }

private:
    QString m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace

class TestStartupEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowListsKeywordsAndClosesCleanly();
    void secondStartIsRefusedWhileFirstRuns();
    void keywordGivenAtStartOrHandedToRunningCopy();
    void clipboardReadOnWaylandByRunningCopy();
    void anotherUsersPlantedCopyNeitherStopsNorHears_data();
    void anotherUsersPlantedCopyNeitherStopsNorHears();

private:
    void pictureKeywordPanel(const Installation& installation, QImage& panel);
    std::unique_ptr<XvfbDisplay> m_display;
};

void TestStartupEndToEnd::initTestCase()
{
    if (QProcess::execute("unshare", {"-n", "true"}) != 0)
        QSKIP("needs a network namespace of its own (unshare -n), so that the program reaches no web site");
    m_display = std::make_unique<XvfbDisplay>();
    QVERIFY2(m_display->started(), "Xvfb did not start");
}

// Starts the program, waits for its main window to settle, pictures the keyword panel and closes
// the window as its close box would.
void TestStartupEndToEnd::pictureKeywordPanel(const Installation& installation, QImage& panel)
{
    const std::unique_ptr<QProcess> program = installation.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_display->shownWindows(MainCaption).size(), 1, WaitMs);
    const XvfbDisplay::Window window = m_display->shownWindows(MainCaption).first();
    const QImage picture = settledPicture(*m_display, window);
    QVERIFY(!picture.isNull());
    panel = picture.copy(0, 0, twips::toPixels(KeywordPanelWidth), picture.height());

    m_display->requestClose(window);
    QVERIFY(finishedCleanly(*program));
}

void TestStartupEndToEnd::mainWindowListsKeywordsAndClosesCleanly()
{
    const Installation empty(*m_display, {});
    const Installation filled(*m_display, manyKeywords(200));
    QVERIFY(empty.ready() && filled.ready());

    QImage withoutKeywords;
    pictureKeywordPanel(empty, withoutKeywords);
    QImage withKeywords;
    pictureKeywordPanel(filled, withKeywords);
    if (QTest::currentTestFailed())
        return;

    // Listed keywords put rows of text where the empty list stays blank.
    QVERIFY2(differingPixels(withoutKeywords, withKeywords) > 1000, "the keyword list looks empty");
    QVERIFY(m_display->shownWindows(MainCaption).isEmpty());
    QVERIFY(!QFileInfo::exists(filled.lockFile()));
    const QString stored = [&] {
        FakeSettingsFolder folder(filled.configFolder());
        return DecodeSetting(settings::read(ProgramName, "Settings", EncodeSetting("Duration")));
    }();
    QCOMPARE(ReadDateText(stored, QDate::currentDate()).value_or(QDate()), QDate::currentDate());
}

void TestStartupEndToEnd::secondStartIsRefusedWhileFirstRuns()
{
    const Installation installation(*m_display, manyKeywords(10));
    QVERIFY(installation.ready());
    const std::unique_ptr<QProcess> first = installation.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_display->shownWindows(MainCaption).size(), 1, WaitMs);

    const std::unique_ptr<QProcess> second = installation.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_display->shownWindows(BoxCaption).size(), 1, WaitMs);
    QCOMPARE(m_display->shownWindows(MainCaption).size(), 1);
    m_display->requestClose(m_display->shownWindows(BoxCaption).first());
    QVERIFY(finishedCleanly(*second));

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(m_display->shownWindows(MainCaption).size(), 1);
    m_display->requestClose(m_display->shownWindows(MainCaption).first());
    QVERIFY(finishedCleanly(*first));
}

// The keywords the running copy displayed, newest first, as it keeps them between starts.
QStringList displayedKeywords(const Installation& installation)
{
    QFile history(installation.historyFile());
    if (!history.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(history.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The first start displays the keyword on its command line; a second start with a keyword hands
// it to the first, which displays it, and ends at once, with status 0 and no box.
void TestStartupEndToEnd::keywordGivenAtStartOrHandedToRunningCopy()
{
    const Installation installation(*m_display, manyKeywords(10));
    QVERIFY(installation.ready());
    const std::unique_ptr<QProcess> first = installation.start({"keyword", "NUMBER 1"});
    QTRY_COMPARE_WITH_TIMEOUT(m_display->shownWindows(MainCaption).size(), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(displayedKeywords(installation), QStringList{"Keyword number 1"}, WaitMs);

    const std::unique_ptr<QProcess> second = installation.start({"Keyword number 3"});
    QVERIFY(finishedCleanly(*second));
    QTRY_COMPARE_WITH_TIMEOUT(displayedKeywords(installation), QStringList({"Keyword number 3", "Keyword number 1"}),
                              WaitMs);
    QVERIFY(m_display->shownWindows(BoxCaption).isEmpty());

    QCOMPARE(first->state(), QProcess::Running);
    m_display->requestClose(m_display->shownWindows(MainCaption).first());
    QVERIFY(finishedCleanly(*first));
}

// On Wayland, without XWayland, the program starts, and a second start with --clipboard has the
// running copy read the clipboard, which the compositor hands only to a window with the focus.
void TestStartupEndToEnd::clipboardReadOnWaylandByRunningCopy()
{
    if (!WestonSession::installed())
        QSKIP("needs weston and wl-clipboard (scripts/setup installs them)");
    const WestonSession weston(*m_display);
    QTRY_VERIFY_WITH_TIMEOUT(weston.ready(), WaitMs);
    const Installation installation(*m_display, {"Tower", "Strength"});
    QVERIFY(installation.ready());
    QProcessEnvironment environment = weston.clientEnvironment(installation.environment());
    const std::unique_ptr<QProcess> first = installation.start({"Strength"}, environment);
    QTRY_COMPARE_WITH_TIMEOUT(displayedKeywords(installation), QStringList{"Strength"}, WaitMs);

    QVERIFY(weston.copy("Tower"));
    // A launcher's token, which weston, knowing no activation, ignores.
    environment.insert("XDG_ACTIVATION_TOKEN", "launcher-token-1");
    const std::unique_ptr<QProcess> second = installation.start({"--clipboard"}, environment);
    QVERIFY(finishedCleanly(*second));
    QTRY_COMPARE_WITH_TIMEOUT(displayedKeywords(installation), QStringList({"Tower", "Strength"}), WaitMs);

    QCOMPARE(first->state(), QProcess::Running);
    first->terminate();
    QVERIFY(first->waitForFinished(WaitMs));
}

void TestStartupEndToEnd::anotherUsersPlantedCopyNeitherStopsNorHears_data()
{
    QTest::addColumn<bool>("inOwnFolder");
    QTest::addColumn<QStringList>("arguments");
    // Beside Qt's runtime folder for the user, planted open to everyone, which Qt refuses.
    QTest::newRow("in the temporary folder, a keyword handed over") << false << QStringList{"Keyword number 1"};
    QTest::newRow("in the temporary folder, a plain start") << false << QStringList();
    // In the folder of the program's own that a start without a runtime folder makes.
    QTest::newRow("in the program's own temporary folder") << true << QStringList{"Keyword number 1"};
}

// The user starts the program without a runtime folder (su, ssh, cron) after another user has
// planted a held running-copy lock and a listening socket where it might look: the start is
// neither stopped nor overheard, and where the planted folder is the program's own, it refuses
// to run and says where and why.
void TestStartupEndToEnd::anotherUsersPlantedCopyNeitherStopsNorHears()
{
    QFETCH(bool, inOwnFolder);
    QFETCH(QStringList, arguments);
    if (::geteuid() != 0)
        QSKIP("needs root, to make another user who plants the running copy's files");
    const ThrowawayUser mallory;
    QVERIFY2(mallory.made(), "useradd made no user");
    // A temporary folder as /tmp is: everyone's, each name kept to its owner by the sticky bit.
    const QTemporaryDir temporary;
    QVERIFY(::chmod(QFile::encodeName(temporary.path()).constData(), 01777) == 0);
    const QDir shared(temporary.path());
    const QString ownFolder = shared.filePath(ProgramName + "-0");
    const QString planted = inOwnFolder ? ownFolder : shared.path();
    QStringList plantedFiles{planted + "/" + ProgramName + ".lock", planted + "/" + ProgramName + ".socket",
                             shared.filePath("runtime-root")};
    if (inOwnFolder)
        plantedFiles << ownFolder;
    QProcess plantedCopy;
    mallory.start(plantedCopy, QStringLiteral(PLANTED_COPY), plantedFiles);
    QVERIFY(plantedCopy.waitForReadyRead(WaitMs));
    QCOMPARE(plantedCopy.readLine(), QByteArray("planted\n"));

    const Installation installation(*m_display, manyKeywords(10));
    QVERIFY(installation.ready());
    QProcessEnvironment environment = installation.environment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", shared.path());
    const QString errorFile = shared.filePath("said");
    const std::unique_ptr<QProcess> program = installation.start(arguments, environment, errorFile);
    const QString shownTitle = inOwnFolder ? BoxCaption : MainCaption;
    QTRY_COMPARE_WITH_TIMEOUT(m_display->shownWindows(shownTitle).size(), 1, WaitMs);
    const QString ending = closedCleanly(*m_display, shownTitle, *program);
    QFile saidFile(errorFile);
    QVERIFY(saidFile.open(QIODevice::ReadOnly));
    const QString said = QString::fromLocal8Bit(saidFile.readAll());
    QVERIFY2(ending.isEmpty(), qPrintable(ending + ", saying: " + said));
    if (inOwnFolder) {
        QVERIFY2(said.contains(ownFolder) && said.contains("another user owns it"), qPrintable(said));
    }

    plantedCopy.closeWriteChannel();
    QVERIFY(plantedCopy.waitForFinished(WaitMs));
    QCOMPARE(plantedCopy.readAllStandardOutput(), QByteArray());
}

CARDIVEX_CORE_TEST_MAIN(TestStartupEndToEnd)
#include "test_startup_e2e.moc"
