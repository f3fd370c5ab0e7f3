// The real program, started as a user starts it, on a virtual display of its own.

#include "core/platform/settings.h"
#include "core/platform/twips.h"
#include "core/shell/ReminderSetting.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"
#include "support/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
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
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment());
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start("unshare",
                       QStringList{"-n", "--", QDir(m_root.path()).filePath("app/" + ProgramName)} + arguments);
        return program;
    }

private:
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

    const XvfbDisplay& m_display;
    QTemporaryDir m_root;
    bool m_ready = false;
};

bool finishedCleanly(QProcess& program)
{
    return program.waitForFinished(WaitMs) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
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

} // namespace

class TestStartupEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowListsKeywordsAndClosesCleanly();
    void secondStartIsRefusedWhileFirstRuns();
    void keywordGivenAtStartOrHandedToRunningCopy();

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

CARDIVEX_CORE_TEST_MAIN(TestStartupEndToEnd)
#include "test_startup_e2e.moc"
