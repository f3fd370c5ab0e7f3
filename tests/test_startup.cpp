#include "lookup/KeywordPanel.h"
#include "platform/connectivity.h"
#include "platform/forms.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "shell/MDI.h"
#include "shell/RunStartup.h"
#include "shell/SiteAddresses.h"
#include "shell/UpdateReminder.h"
#include "shell/modHelp.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <cstdio>

namespace {

const QString MissingFilesMessage =
    QStringLiteral("Files Needed To Run Cardivex Is Missing\rPlease Reinstall Software.");
const QString AlreadyRunningMessage = QStringLiteral("Application is already running");
const QString UpdateQuestion =
    QStringLiteral("There maybe an update to this software available\rDo you want to check for an update?");
const QDate Today(2025, 6, 15);
constexpr const char* HoldLockArgument = "--hold-running-copy-lock";

// Another process of this executable that has claimed the running-copy lock, as a copy of the
// program that started first would have.
class RunningCopy {
public:
    RunningCopy()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldLockArgument)});
        m_claimed = m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == "claimed";
    }
    ~RunningCopy()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool claimed() const { return m_claimed; }
    bool running() const { return m_process.state() == QProcess::Running; }
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    bool m_claimed = false;
};

// The helper side of RunningCopy: claims the lock, says so, and holds it until its input closes.
int holdRunningCopyLock(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (runtime::previousInstance())
        return 1;
    std::puts("claimed");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// Answers the connectivity query and counts how often it was asked.
class FakeConnection {
public:
    explicit FakeConnection(std::function<void()> onAsked = {})
    {
        m_previous = connectivity::setHandler([this, onAsked] {
            ++m_asked;
            if (onAsked)
                onAsked();
            return 1;
        });
    }
    ~FakeConnection() { connectivity::setHandler(m_previous); }
    int asked() const { return m_asked; }

private:
    int m_asked = 0;
    connectivity::Handler m_previous;
};

QString storedReminderText()
{
    return DecodeSetting(settings::read(runtime::executableName(), "Settings", EncodeSetting("Duration")));
}

void storeReminderText(const QString& text)
{
    QVERIFY(
        settings::write(runtime::executableName(), "Settings", EncodeSetting("Duration"), EncodeSetting(text)).ok());
}

bool settingsWritten() { return QFileInfo::exists(settings::storeFile(runtime::executableName())); }

enum class DataFile { Present, Missing, Hidden, Directory };

void prepareDataFile(const TempAppDir& dir, DataFile state)
{
    switch (state) {
    case DataFile::Present:
        dir.writeDictionary(rowsWithKeys({"The Fool"}));
        break;
    case DataFile::Missing:
        break;
    case DataFile::Hidden: {
        dir.writeDictionary(rowsWithKeys({"The Fool"}));
        QFile hiddenList(dir.filePath(".hidden"));
        QVERIFY(hiddenList.open(QIODevice::WriteOnly));
        hiddenList.write("notes.txt\ntarot.dll\n");
        break;
    }
    case DataFile::Directory:
        QVERIFY(QDir(dir.path()).mkdir("tarot.dll"));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(DataFile)

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refuses_data();
    void refuses();
    void takesOverLockOfCrashedCopy();
    void startAsksReminderAndTakesConnectionBeforeMainWindow();
    void reminder_data();
    void reminder();
};

void TestStartup::initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

void TestStartup::cleanup()
{
    runtime::setToday(QDate());
    forms::unload<MDI>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStartup::refuses_data()
{
    QTest::addColumn<DataFile>("dataFile");
    QTest::addColumn<bool>("copyRunning");
    QTest::addColumn<QString>("message");
    QTest::newRow("data file missing") << DataFile::Missing << false << MissingFilesMessage;
    QTest::newRow("data file hidden") << DataFile::Hidden << false << MissingFilesMessage;
    QTest::newRow("data file a directory") << DataFile::Directory << false << MissingFilesMessage;
    QTest::newRow("data file missing, a copy running") << DataFile::Missing << true << MissingFilesMessage;
    QTest::newRow("a copy running") << DataFile::Present << true << AlreadyRunningMessage;
}

void TestStartup::refuses()
{
    QFETCH(DataFile, dataFile);
    QFETCH(bool, copyRunning);
    QFETCH(QString, message);
    TempAppDir dir;
    TempSettings store;
    prepareDataFile(dir, dataFile);
    std::optional<RunningCopy> copy;
    if (copyRunning)
        QVERIFY(copy.emplace().claimed());
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();

    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(boxes.shown().first().flags, 64);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Cardivex"));
    QVERIFY(forms::loadedForms().isEmpty());
    QVERIFY(!settingsWritten());
    QCOMPARE(connection.asked(), 0);
    if (copyRunning) {
        // The running copy is left alone: still there, still holding its lock.
        QVERIFY(copy->running());
        QVERIFY(runtime::previousInstance());
    }
}

void TestStartup::takesOverLockOfCrashedCopy()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    TempSettings store;
    RunningCopy crashed;
    QVERIFY(crashed.claimed());
    crashed.crash();
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();

    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(forms::loaded<MDI>());
    QVERIFY(forms::form<MDI>().isVisible());
}

void TestStartup::startAsksReminderAndTakesConnectionBeforeMainWindow()
{
    TempAppDir dir;
    const QStringList keys = {"The Fool", "The Magician", "Ace of Cups"};
    dir.writeDictionary(rowsWithKeys(keys));
    TempSettings store;
    runtime::setToday(Today);
    storeReminderText(DateText(Today.addDays(-15)));
    QList<qsizetype> formsAtBox;
    const msgbox::Handler previous = msgbox::setHandler([&](const msgbox::Box&) {
        formsAtBox << forms::loadedForms().size();
        return msgbox::vbNo;
    });
    QList<qsizetype> boxesAtOnlineTest;
    OnlineState = 0;
    FakeConnection connection([&] { boxesAtOnlineTest << formsAtBox.size() << forms::loadedForms().size(); });

    RunStartup();
    msgbox::setHandler(previous);

    QCOMPARE(formsAtBox, QList<qsizetype>{0});
    QCOMPARE(boxesAtOnlineTest, (QList<qsizetype>{1, 0}));
    QCOMPARE(OnlineState, 1);
    QCOMPARE(storedReminderText(), DateText(Today));
    QVERIFY(forms::loaded<MDI>());
    QVERIFY(forms::form<MDI>().isVisible());
    QCOMPARE(forms::form<MDI>().picLeft->lstKeys->model()->rowCount(), int(keys.size()));
}

void TestStartup::reminder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<bool>("downloadOpened");

    const int yes = msgbox::vbYes;
    const int no = msgbox::vbNo;
    QTest::newRow("no value") << QString() << no << false << "6/15/2025" << false;
    QTest::newRow("14 days ago") << "6/1/2025" << no << false << "6/1/2025" << false;
    QTest::newRow("14 days ahead") << "6/29/2025" << no << false << "6/29/2025" << false;
    QTest::newRow("15 days ago, Yes") << "5/31/2025" << yes << true << "6/15/2025" << true;
    QTest::newRow("15 days ago, No") << "5/31/2025" << no << true << "6/15/2025" << false;
    QTest::newRow("15 days ahead") << "6/30/2025" << no << true << "6/15/2025" << false;
    QTest::newRow("not a date") << "someday" << yes << false << "6/15/2025" << false;
    QTest::newRow("two-digit year, 10 days ago") << "6/5/25" << yes << false << "6/5/25" << false;
}

void TestStartup::reminder()
{
    QFETCH(QString, stored);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, storedAfter);
    QFETCH(bool, downloadOpened);
    TempSettings store;
    if (!stored.isNull())
        storeReminderText(stored);
    runtime::setToday(Today);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(answer);
    FakeShell browser;

    CheckUpdateReminder();

    QCOMPARE(boxes.prompts(), asked ? QStringList{UpdateQuestion} : QStringList{});
    if (asked) {
        QCOMPARE(boxes.shown().first().flags, 68);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Cardivex"));
    }
    QCOMPARE(storedReminderText(), storedAfter);
    QCOMPARE(browser.opened(), downloadOpened ? QStringList{DownloadPageAddress()} : QStringList{});
}

int main(int argc, char* argv[])
{
    if (argc == 2 && qstrcmp(argv[1], HoldLockArgument) == 0)
        return holdRunningCopyLock(argc, argv);
    // The running-copy lock lives in the runtime folder: give this run one of its own, shared
    // with the copies it starts.
    static QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
