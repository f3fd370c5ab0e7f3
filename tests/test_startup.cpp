/*
 * Drives the program's start through RunStartup and its parts: refusals for a missing data file,
 * an unsafe folder or a copy already running, the running-copy lock and socket, unreadable
 * dictionaries, an upgraded installed dictionary, the update reminder, command-line parsing and
 * the lookup server that takes keywords from later starts. A running copy is this same test
 * executable started again with HoldLockArgument. main sends that child to holdRunningCopyLock
 * before any application object or temporary places exist, so the child works in the folders and
 * environment it inherits. Each test sets up fakes for message boxes, the connectivity query,
 * today and the browser before the start, then checks what was shown, which forms loaded and
 * whether settings were written.
 */
#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/history/KeywordLists.h"
#include "core/lookup/modDict.h"
#include "core/platform/connectivity.h"
#include "core/platform/runtime.h"
#include "core/platform/settings.h"
#include "core/shell/CommandLine.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/ApplicationIcon.h"
#include "gui/shell/LookupServer.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/shell/StatusLine.h"
#include "gui/shell/UpdateReminder.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"
#include "support/TempUserPlaces.h"
#include "support/WindowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>

namespace {

// '\r' separates the lines of a box's text. Refusals that give a reason append it after one more
// '\r'.
const QString MissingFilesMessage =
    QStringLiteral("Files Needed To Run Cardivex Is Missing\rPlease Reinstall Software.");
const QString AlreadyRunningMessage = QStringLiteral("Application is already running");
const QString UpdateQuestion =
    QStringLiteral("There maybe an update to this software available\rDo you want to check for an update?");
// The date the fakes report as today. The reminder rows count their days from it.
const QDate Today(2025, 6, 15);
// main checks this argument first, and it turns a run of this executable into the lock-holding
// helper.
constexpr const char* HoldLockArgument = "--hold-running-copy-lock";

// Another process of this executable that has claimed the running-copy lock, as a copy of the
// program that started first would have.
class RunningCopy {
public:
    // `runtimeFolder`, when given, replaces the shared runtime folder for this copy alone.
    explicit RunningCopy(const QString& runtimeFolder = QString())
    {
        // An empty folder leaves the child with this process's environment as it is.
        if (!runtimeFolder.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldLockArgument)});
        // The helper prints "claimed" only after it takes the lock. A helper that exits with 1
        // prints nothing, so within the 30 s wait this stays false.
        m_claimed = m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == "claimed";
    }
    ~RunningCopy()
    {
        // Closing the helper's input ends its read loop, so it exits on its own. kill is used only
        // if it has not ended within 5 s.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool claimed() const { return m_claimed; }
    bool running() const { return m_process.state() == QProcess::Running; }
    void crash()
    {
        // Kills the helper inside its read loop, so it ends while still holding the lock instead
        // of leaving that loop normally.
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
    // True when the lock is held elsewhere. The helper then returns 1 without printing, which
    // RunningCopy reads as not claimed.
    if (runtime::previousInstance())
        return 1;
    std::puts("claimed");
    // stdout to a pipe is block-buffered in C, so without the flush the parent would not see the
    // line until the helper exited.
    std::fflush(stdout);
    // Blocks until the parent closes its write channel. The process, and the lock it claimed, stay
    // alive until then.
    while (std::getchar() != EOF) {
    }
    return 0;
}

// Answers the connectivity query and counts how often it was asked.
class FakeConnection {
public:
    explicit FakeConnection(std::function<void()> onAsked = {})
        : m_handler([this, onAsked] {
              ++m_asked;
              if (onAsked)
                  onAsked();
              // Always answers 1, which startAsksReminderAndTakesConnectionBeforeMainWindow then
              // expects to find in OnlineState.
              return 1;
          })
    {
    }
    int asked() const { return m_asked; }

private:
    // Declared before m_handler, so the counter exists before the handler that increments it and
    // outlives that handler.
    int m_asked = 0;
    FakeConnectivity m_handler;
};

QString storedReminderText()
{
    // Key and value both go through the cipher, in the executable's own store under "Settings". A
    // missing value decodes to an empty string.
    return DecodeSetting(settings::read(runtime::executableName(), "Settings", EncodeSetting("Duration")));
}

[[nodiscard]] bool storeReminderText(const QString& text)
{
    return settings::write(runtime::executableName(), "Settings", EncodeSetting("Duration"), EncodeSetting(text)).ok();
}

// True once the program's store file exists. Every refusal must leave none behind.
bool settingsWritten() { return QFileInfo::exists(settings::storeFile(runtime::executableName())); }

enum class DataFile { Present, Missing, Hidden, Directory };

// False when the folder could not be prepared.
[[nodiscard]] bool prepareDataFile(const TempAppDir& dir, DataFile state)
{
    switch (state) {
    case DataFile::Present:
        dir.writeDictionary(rowsWithKeys({"The Fool"}));
        return true;
    case DataFile::Missing:
        return true;
    case DataFile::Hidden: {
        // The dictionary is present but listed in a .hidden file, and the refuses rows expect the
        // missing-files message for it.
        dir.writeDictionary(rowsWithKeys({"The Fool"}));
        QFile hiddenList(dir.filePath(".hidden"));
        return hiddenList.open(QIODevice::WriteOnly) && hiddenList.write("notes.txt\ntarot.dll\n") > 0;
    }
    case DataFile::Directory:
        // A folder named like the dictionary takes the dictionary's place.
        return QDir(dir.path()).mkdir("tarot.dll");
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

// False when the file could not be made.
[[nodiscard]] bool prepareUnreadableDictionary(const TempAppDir& dir, const QString& kind)
{
    // Both kinds write a real dictionary with one part of its layout changed: a different
    // password, or a table named "words".
    if (kind == "wrong key" || kind == "no table") {
        FileLayout layout;
        if (kind == "wrong key")
            layout.password = QStringLiteral("not-the-password");
        else
            layout.table = QStringLiteral("words");
        dir.writeDictionary(rowsWithKeys({"The Fool"}), layout);
        return true;
    }
    if (kind == "interrupted, folder read-only") {
        dir.writeDictionary(rowsWithKeys({"The Fool"}));
        leaveInterruptedChange(dir.dictionaryPath());
        // Owner read and search only, so nothing can be written into the folder during the start.
        // The test gives write permission back after RunStartup.
        return QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    // Any other kind, such as "zero bytes", opens the file for writing, which leaves it empty.
    QFile file(dir.dictionaryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (kind == "random bytes") {
        // 4096 bytes from the global generator, so each run writes different noise.
        QByteArray noise(4096, Qt::Uninitialized);
        for (char& byte : noise)
            byte = char(QRandomGenerator::global()->generate());
        return file.write(noise) == noise.size();
    }
    // "zero bytes" ends here, with the empty file left by opening it.
    return true;
}

} // namespace

// Lets DataFile serve as the type of a QTest data column.
Q_DECLARE_METATYPE(DataFile)

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refuses_data();
    void refuses();
    void refusalSaysWhyTheUserCopyCannotBeMade();
    void firstCopyOnAFullDiskIsRefusedWithWhy_data();
    void firstCopyOnAFullDiskIsRefusedWithWhy();
    void refusesADataFolderOthersCouldChange();
    void takesOverLockOfCrashedCopy();
    void runningCopyFolderIsTheUsersAlone_data();
    void runningCopyFolderIsTheUsersAlone();
    void refusesToRunBesideAnotherUsersFolder();
    void lockLeftBehind_data();
    void lockLeftBehind();
    void unreadableDictionaryIsNamedThenWindowOpens_data();
    void unreadableDictionaryIsNamedThenWindowOpens();
    void upgradedInstallationBringsItsKeywords_data();
    void upgradedInstallationBringsItsKeywords();
    void startAsksReminderAndTakesConnectionBeforeMainWindow();
    void reminder_data();
    void reminder();
    void iconIsBuiltInAtEverySize();
    void readsCommandLine_data();
    void readsCommandLine();
    void textFromOutsideReadsAlikeAtStartAndHandedOver_data();
    void textFromOutsideReadsAlikeAtStartAndHandedOver();
    void lookupServerTakesOnlyKeywords_data();
    void lookupServerTakesOnlyKeywords();
    void lookupServerOutlastsAHundredPeers();
    void handedKeywordsAskOneThingAtATime_data();
    void handedKeywordsAskOneThingAtATime();
};

// en_US makes DateText write month/day/year, matching reminder rows such as "6/1/2025".
void TestStartup::initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

void TestStartup::cleanup()
{
    forms::unload<MDI>();
    // Processes pending deleteLater deletions now, so objects released by the unload are gone
    // before the next test starts.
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
    // The missing data file is reported even while a copy is running, so that message takes
    // precedence over "already running".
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
    QVERIFY(prepareDataFile(dir, dataFile));
    std::optional<RunningCopy> copy;
    if (copyRunning)
        QVERIFY(copy.emplace().claimed());
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();

    // Exactly one box, holding only this text.
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(boxes.shown().first().flags, 64);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Cardivex"));
    QVERIFY(forms::loadedForms().isEmpty());
    QVERIFY(!settingsWritten());
    // A refusal happens before the connectivity query is ever made.
    QCOMPARE(connection.asked(), 0);
    if (copyRunning) {
        // The running copy is left alone: still there, still holding its lock.
        QVERIFY(copy->running());
        // previousInstance() is asked in this test process, and the helper still holds the lock.
        QVERIFY(runtime::previousInstance());
    }
}

void TestStartup::refusalSaysWhyTheUserCopyCannotBeMade()
{
    TempAppDir dir; // nothing beside the program
    const QTemporaryDir root;
    // Saved so they can be put back once the start returns.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME"), dataDirs = qgetenv("XDG_DATA_DIRS");
    const QTemporaryDir installed;
    QVERIFY(QDir(installed.path()).mkdir("cardivex"));
    const std::vector<DictionaryRow> rows = rowsWithKeys({"The Fool"});
    // The installed dictionary exists, so the only failure is in making the user's copy of it.
    QVERIFY(CreateDictionaryFile(installed.filePath("cardivex/tarot.dll"), rows));
    // A data folder under a plain file can never be made, whoever runs the test.
    QFile blocker(root.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data home lies under a plain file, so no folder can be created there.
    qputenv("XDG_DATA_HOME", root.filePath("file/share").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", installed.path().toLocal8Bit());
    TempSettings store;
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();
    // Put back straight after RunStartup, before any check can return early and leave them changed
    // for later tests.
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);

    QCOMPARE(boxes.prompts().size(), 1);
    QVERIFY(boxes.prompts().first().startsWith(MissingFilesMessage + '\r'));
    // Something follows the '\r', so the reason is really there and not an empty line.
    QVERIFY(boxes.prompts().first().size() > MissingFilesMessage.size() + 1);
    QVERIFY(forms::loadedForms().isEmpty());
}

void TestStartup::firstCopyOnAFullDiskIsRefusedWithWhy_data()
{
    QTest::addColumn<bool>("emptyCopyLeft"); // as an older version left it on the same full disk
    QTest::newRow("first start") << false;
    QTest::newRow("an empty copy left by an older version") << true;
}

// The refusal says the copy cannot be made and why; no empty file is left to make every later
// start report a dictionary with no table, even once there is room again.
void TestStartup::firstCopyOnAFullDiskIsRefusedWithWhy()
{
    QFETCH(bool, emptyCopyLeft);
    const SmallDisk disk;
    // The test is skipped when the small disk cannot be mounted.
    SKIP_UNLESS_MOUNTED(disk);
    TempAppDir dir; // nothing beside the program
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME"), dataDirs = qgetenv("XDG_DATA_DIRS");
    const QTemporaryDir installed;
    QVERIFY(QDir(installed.path()).mkdir("cardivex"));
    QVERIFY(CreateDictionaryFile(installed.filePath("cardivex/tarot.dll"), rowsWithKeys({"The Fool"})));
    QVERIFY(QDir(disk.path()).mkdir("cardivex"));
    const QString userCopy = disk.filePath("cardivex/tarot.dll");
    if (emptyCopyLeft) {
        QFile empty(userCopy);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // The disk is filled only after the folder and any empty file exist, so the copy's contents
    // are what cannot be written.
    QVERIFY(disk.fill());
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed.path()));
    TempSettings store;
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);

    QCOMPARE(boxes.prompts().size(), 1);
    const QString shown = boxes.prompts().first();
    QVERIFY2(shown.startsWith(MissingFilesMessage + '\r') && shown.contains(userCopy) &&
                 shown.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(shown));
    QVERIFY(forms::loadedForms().isEmpty());
    // Size 0 holds both for the empty file and for a file that does not exist.
    QCOMPARE(QFileInfo(userCopy).size(), 0);
    // No new empty file is made, and an old one is neither removed nor grown.
    QCOMPARE(QFileInfo::exists(userCopy), emptyCopyLeft);
}

// A data folder others may write to is refused before anything is read from it, naming it.
void TestStartup::refusesADataFolderOthersCouldChange()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    const QTemporaryDir data;
    const QString folder = data.filePath("cardivex");
    QVERIFY(QDir(data.path()).mkdir("cardivex"));
    // mkdir's mode is reduced by the umask, so chmod sets 0777 exactly.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    // The data folder is pointed at the folder that everyone may write to.
    const FakeKeptListsFolder kept(folder);
    TempSettings store;
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();

    QCOMPARE(boxes.prompts().size(), 1);
    const QString shown = boxes.prompts().first();
    QVERIFY2(shown.contains(folder) && shown.contains("other users may write to it"), qPrintable(shown));
    QVERIFY(forms::loadedForms().isEmpty());
    QVERIFY(!settingsWritten());
    QCOMPARE(connection.asked(), 0);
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

    // No box appears: the lock left by the killed copy is taken over silently.
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(forms::loaded<MDI>());
    QVERIFY(forms::form<MDI>().isVisible());
    // The lock taken over is the user's alone.
    const QString lock = QDir(runtime::runningCopyFolder().path).filePath(runtime::executableName() + ".lock");
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(lock).constData(), &status) == 0);
    // Only the permission bits are compared, and the file's type bits are masked off.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
}

// A runtime folder and a temporary folder, each as a row of runningCopyFolderIsTheUsersAlone
// lays it out, under one temporary root of the test's own.
class RunningCopyPlaces {
public:
    // m_root is declared first, so it exists before runtimeFolder() and the TMPDIR path build
    // under it in the initializer list.
    RunningCopyPlaces(const QString& runtimeKind, const QString& ownFolderKind, bool stickyTemporary)
        : m_runtime("XDG_RUNTIME_DIR", runtimeFolder(runtimeKind)),
          m_temporary("TMPDIR", QFile::encodeName(m_root.filePath("tmp")))
    {
        // chmod after mkdir gives the exact mode whatever the umask: 01777 with the sticky bit,
        // 0777 without.
        QDir(m_root.path()).mkdir("tmp");
        ::chmod(QFile::encodeName(m_root.filePath("tmp")).constData(), stickyTemporary ? 01777 : 0777);
        // The kind "none" matches no branch in make, so the own folder is then left absent.
        make(ownFolder(), ownFolderKind);
    }
    QString runtime() const { return m_root.filePath("runtime"); }
    QString ownFolder() const
    {
        // The folder name ends in the effective user id; for id 1000 it is tmp/<executable>-1000.
        return m_root.filePath(QStringLiteral("tmp/%1-%2").arg(runtime::executableName()).arg(::geteuid()));
    }

private:
    QByteArray runtimeFolder(const QString& kind)
    {
        // The user's own runtime folder always exists, so the "link" kind has a real folder to
        // point at.
        make(runtime(), "own");
        const QString other = m_root.filePath("runtime-" + kind);
        make(other, kind);
        // "unset" gives an empty value, and "relative" gives a path that is not absolute. Neither
        // is used by the rows.
        if (kind == "unset")
            return QByteArray();
        if (kind == "relative")
            return "runtime";
        return QFile::encodeName(kind == "own" ? runtime() : other);
    }
    // Lays out `path` as a folder of the user's alone ("own"), one open to others ("open"),
    // another user's, a link to a folder of the user's alone, or a file.
    void make(const QString& path, const QString& kind)
    {
        const QByteArray name = QFile::encodeName(path);
        // A folder is made and then chmodded, because mkdir's mode is reduced by the umask.
        if (kind == "own" || kind == "open" || kind == "another user's") {
            ::mkdir(name.constData(), kind == "open" ? 0777 : 0700);
            ::chmod(name.constData(), kind == "open" ? 0777 : 0700);
        }
        if (kind == "another user's")
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        if (kind == "link")
            QVERIFY(QFile::link(runtime(), path));
        if (kind == "file")
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    }

    // Must stay the first member, because the initializers of the two members after it build paths
    // under it.
    QTemporaryDir m_root;
    EnvironmentVariable m_runtime;
    EnvironmentVariable m_temporary;
};

void TestStartup::runningCopyFolderIsTheUsersAlone_data()
{
    QTest::addColumn<QString>("runtimeKind");
    QTest::addColumn<QString>("ownFolderKind"); // the program's own folder in the temporary folder
    QTest::addColumn<bool>("stickyTemporary");
    QTest::addColumn<bool>("inRuntimeFolder"); // else in the program's own folder
    QTest::addColumn<QString>("problem");      // empty: the folder is used
    QTest::newRow("runtime folder the user's alone") << "own"
                                                     << "none" << true << true << "";
    QTest::newRow("no runtime folder: own folder made") << "unset"
                                                        << "none" << true << false << "";
    QTest::newRow("no runtime folder: own folder kept") << "unset"
                                                        << "own" << true << false << "";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "none" << true << false << "";
    QTest::newRow("runtime folder a link") << "link"
                                           << "none" << true << false << "";
    QTest::newRow("runtime folder a file") << "file"
                                           << "none" << true << false << "";
    QTest::newRow("runtime folder relative") << "relative"
                                             << "none" << true << false << "";
    // Problem texts are compared with startsWith, so the reason's wording after them may vary.
    QTest::newRow("own folder open to others") << "unset"
                                               << "open" << true << false << "its mode is 0777, not 0700";
    QTest::newRow("own folder a link") << "unset"
                                       << "link" << true << false << "it is a symbolic link";
    QTest::newRow("own folder a file") << "unset"
                                       << "file" << true << false << "it is not a folder";
    if (::geteuid() == 0)
        QTest::newRow("own folder another user's") << "unset"
                                                   << "another user's" << true << false << "another user owns it";
    // Without the sticky bit, others could rename or remove the own folder, so none may be made
    // there.
    QTest::newRow("temporary folder without sticky bit")
        << "unset"
        << "none" << false << false << "other users may change the folder";
}

// The running copy's lock and socket live only in a folder of the user's alone.
void TestStartup::runningCopyFolderIsTheUsersAlone()
{
    QFETCH(QString, runtimeKind);
    QFETCH(QString, ownFolderKind);
    QFETCH(bool, stickyTemporary);
    QFETCH(bool, inRuntimeFolder);
    QFETCH(QString, problem);
    const RunningCopyPlaces places(runtimeKind, ownFolderKind, stickyTemporary);

    const runtime::RunningCopyFolder folder = runtime::runningCopyFolder();

    QCOMPARE(folder.path, inRuntimeFolder ? places.runtime() : places.ownFolder());
    QVERIFY2(problem.isEmpty() ? folder.problem.isEmpty() : folder.problem.startsWith(problem),
             qPrintable(folder.problem));
    // safe() is true exactly when no problem was found.
    QCOMPARE(folder.safe(), problem.isEmpty());
    if (folder.safe()) {
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(folder.path).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        // The socket lives beside the lock, in the same folder.
        QCOMPARE(QFileInfo(runtime::runningCopySocketPath()).path(), folder.path);
    } else {
        // An unsafe folder gives no socket path at all.
        QVERIFY(runtime::runningCopySocketPath().isEmpty());
        QVERIFY2(stickyTemporary || !QFileInfo::exists(folder.path), "no folder is made where others may swap it");
    }
}

// Without a runtime folder of the user's, and with the program's own folder not the user's alone,
// the start says where and why it cannot run safely, and ends.
void TestStartup::refusesToRunBesideAnotherUsersFolder()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    TempSettings store;
    const RunningCopyPlaces places("unset", "open", true);
    FakeMessageBoxes boxes;
    FakeConnection connection;

    // Passing a keyword does not get past the refusal.
    RunStartup("The Fool");

    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Cardivex cannot run safely: the folder %1, where it marks itself running, is "
                                        "not yours alone (its mode is 0777, not 0700).\rSet XDG_RUNTIME_DIR to a "
                                        "folder of your own with mode 0700.")
                             .arg(places.ownFolder())});
    QCOMPARE(boxes.shown().first().flags, 64);
    QVERIFY(forms::loadedForms().isEmpty());
    QVERIFY(!settingsWritten());
    QCOMPARE(connection.asked(), 0);
    // No lock or socket is created in the refused folder.
    QVERIFY(QDir(places.ownFolder()).isEmpty());
}

void TestStartup::lockLeftBehind_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("heldByLiveProcess");
    QTest::addColumn<bool>("refused");
    // The host goes into the lock text so that the process rows read as being from this machine.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("garbage") << QByteArray("\x01\xff not a lock \n\n\n") << false << false;
    QTest::newRow("names a dead process") << "999999999\ntest_startup\n" + host + '\n' << false << false;
    // Process 1 is alive but names another program, and its lock is still claimed.
    QTest::newRow("names another program") << "1\ninit\n" + host + '\n' << false << false;
    // A copy that has created its lock file and not yet written into it.
    QTest::newRow("empty, a live copy writing it") << QByteArray() << true << true;
}

void TestStartup::lockLeftBehind()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, heldByLiveProcess);
    QFETCH(bool, refused);
    QTemporaryDir runtimeFolder;
    QFile lock(QDir(runtimeFolder.path()).filePath(runtime::executableName() + ".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QCOMPARE(lock.write(content), content.size());
    // Flushed so the text is in the file before another process opens it.
    QVERIFY(lock.flush());
    std::optional<QProcess> writer;
    if (heldByLiveProcess) {
        // flock(1) holds the file's lock in a process of its own, as the copy writing it would.
        writer.emplace();
        // flock takes the file's lock and then runs the command. "echo held" tells the test the
        // lock is taken, and "cat" blocks on its input to keep it.
        writer->start(QStringLiteral("flock"),
                      {lock.fileName(), QStringLiteral("-c"), QStringLiteral("echo held; cat")});
        // Waits for "held", so the lock is certainly taken before the copy starts.
        QVERIFY(writer->waitForReadyRead(10000));
    }

    RunningCopy copy(runtimeFolder.path());

    // Only another process holding the file's lock refuses the claim. The file's contents alone
    // never do.
    QCOMPARE(copy.claimed(), !refused);
    if (writer) {
        // Closing cat's input ends flock, which releases the lock.
        writer->closeWriteChannel();
        QVERIFY(writer->waitForFinished());
    }
}

void TestStartup::unreadableDictionaryIsNamedThenWindowOpens_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero bytes") << "zero bytes"
                                << "holds no table \"tarot\"";
    QTest::newRow("random bytes") << "random bytes"
                                  << "damaged";
    QTest::newRow("wrong key") << "wrong key"
                               << "damaged";
    QTest::newRow("no table") << "no table"
                              << "holds no table \"tarot\"";
    // An empty reason only checks the heading and the path, since every text contains "".
    QTest::newRow("interrupted, folder read-only") << "interrupted, folder read-only"
                                                   << "";
}

void TestStartup::unreadableDictionaryIsNamedThenWindowOpens()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == "interrupted, folder read-only" && geteuid() == 0)
        QSKIP("root writes into a read-only folder, so the interrupted change is undone and the file reads well");
    TempAppDir dir;
    TempSettings store;
    QVERIFY(prepareUnreadableDictionary(dir, kind));
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();
    // Write permission goes back before the checks, so an early failure cannot leave the temporary
    // folder unremovable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(boxes.prompts().size(), 1);
    const QString message = boxes.prompts().first();
    QVERIFY2(message.startsWith("The dictionary cannot be read.\r"), qPrintable(message));
    QVERIFY2(message.contains(dir.dictionaryPath()) && message.contains(reason), qPrintable(message));
    QCOMPARE(boxes.shown().first().flags, 64);
    QVERIFY(forms::loaded<MDI>());
    QVERIFY(forms::form<MDI>().isVisible());
    // The window opens with an empty keyword list.
    QCOMPARE(forms::form<MDI>().picLeft->lstKeys->model()->rowCount(), 0);
}

void TestStartup::upgradedInstallationBringsItsKeywords_data()
{
    QTest::addColumn<bool>("broken"); // whether the upgraded installed file is damaged
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("status");
    // "The Fool" is already in the user's copy, so only "Zodiac wheel" and "The Lovers" come in: 2
    // keywords.
    QTest::newRow("two new keywords") << false << QStringList{"The Fool", "Users own", "Zodiac wheel", "The Lovers"}
                                      << "2 keywords came in with the installed dictionary";
    QTest::newRow("a damaged installed file")
        << true << QStringList{"The Fool", "Users own"}
        << "The keywords of the installed dictionary did not come in; yours are as they were.";
}

// The user's copy was made by an older version from an earlier installed dictionary, and has
// taken in an update since; the package was then upgraded.
void TestStartup::upgradedInstallationBringsItsKeywords()
{
    QFETCH(bool, broken);
    QFETCH(QStringList, listed);
    QFETCH(QString, status);
    const TempInstallation installation;
    installation.writeUserCopy({{"The Fool", "https://example.org/0", QString()},
                                {"Users own", "https://example.org/users-own", UpdateMarker}});
    // Damaged means plain text written at the installed path, after its parent folder has been
    // made.
    if (broken) {
        QVERIFY(QDir().mkpath(QFileInfo(installation.installedPath()).path()));
        QFile damaged(installation.installedPath());
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a dictionary") > 0);
    } else {
        installation.writeInstalled(rowsWithKeys({"The Fool", "Zodiac wheel", "The Lovers"}));
    }
    TempSettings store;
    FakeMessageBoxes boxes;
    FakeConnection connection;

    RunStartup();

    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(forms::loaded<MDI>());
    // Retried because the list may fill after RunStartup returns.
    QTRY_COMPARE(listedKeywords(*forms::form<MDI>().picLeft->lstKeys), listed);
    const auto* statusLine = forms::form<MDI>().findChild<StatusLine*>();
    // A missing status line reads as empty, which fails the startsWith check.
    const QString shown = statusLine ? statusLine->lblMessage->text() : QString();
    QVERIFY2(shown.startsWith(status), qPrintable(shown));
    // The ".installed" file beside the user's copy exists only when the installed keywords came
    // in.
    QCOMPARE(QFileInfo::exists(installation.userCopyPath() + ".installed"), !broken);
}

void TestStartup::startAsksReminderAndTakesConnectionBeforeMainWindow()
{
    TempAppDir dir;
    const QStringList keys = {"The Fool", "The Magician", "Ace of Cups"};
    dir.writeDictionary(rowsWithKeys(keys));
    TempSettings store;
    FakeToday today(Today);
    // 15 days before Today, which is far enough that the reminder asks.
    QVERIFY(storeReminderText(DateText(Today.addDays(-15))));
    QList<qsizetype> formsAtBox;
    // Records how many forms are loaded at each box and answers No. The previous handler is saved
    // and put back after the start.
    const msgbox::Handler previous = msgbox::setHandler([&](const msgbox::Box&) {
        formsAtBox << forms::loadedForms().size();
        return msgbox::vbNo;
    });
    QList<qsizetype> boxesAtOnlineTest;
    // Reset so that the value seen afterwards can only have been set during this start.
    OnlineState = 0;
    // At the moment of the online query, records how many boxes have been shown and how many forms
    // are loaded.
    FakeConnection connection([&] { boxesAtOnlineTest << formsAtBox.size() << forms::loadedForms().size(); });

    RunStartup();
    msgbox::setHandler(previous);

    QCOMPARE(formsAtBox, QList<qsizetype>{0});
    // The query comes after the one box and before any form loads.
    QCOMPARE(boxesAtOnlineTest, (QList<qsizetype>{1, 0}));
    QCOMPARE(OnlineState, 1);
    // Answering No still stores today's date.
    QCOMPARE(storedReminderText(), DateText(Today));
    QVERIFY(forms::loaded<MDI>());
    QVERIFY(forms::form<MDI>().isVisible());
    QTRY_COMPARE(forms::form<MDI>().picLeft->lstKeys->model()->rowCount(), int(keys.size()));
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
    // With no stored value, today (6/15/2025) is stored without asking.
    QTest::newRow("no value") << QString() << no << false << "6/15/2025" << false;
    // Within 14 days either way, the stored value is kept and nothing is asked.
    QTest::newRow("14 days ago") << "6/1/2025" << no << false << "6/1/2025" << false;
    QTest::newRow("14 days ahead") << "6/29/2025" << no << false << "6/29/2025" << false;
    // 15 days either way asks, and stores today whatever the answer. Only Yes opens the download
    // page.
    QTest::newRow("15 days ago, Yes") << "5/31/2025" << yes << true << "6/15/2025" << true;
    QTest::newRow("15 days ago, No") << "5/31/2025" << no << true << "6/15/2025" << false;
    QTest::newRow("15 days ahead") << "6/30/2025" << no << true << "6/15/2025" << false;
    // An unreadable value is replaced by today without asking, so the answer is never used.
    QTest::newRow("not a date") << "someday" << yes << false << "6/15/2025" << false;
    // "6/5/25" reads as 2025, 10 days back, so it is kept exactly as written.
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
    // isNull separates the "no value" row, which stores nothing, from a stored empty text.
    if (!stored.isNull())
        QVERIFY(storeReminderText(stored));
    FakeToday today(Today);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(answer);
    FakeShell browser;

    // Runs only the reminder step, not the whole start.
    CheckUpdateReminder();

    QCOMPARE(boxes.prompts(), asked ? QStringList{UpdateQuestion} : QStringList{});
    if (asked) {
        QCOMPARE(boxes.shown().first().flags, 68);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Cardivex"));
    }
    QCOMPARE(storedReminderText(), storedAfter);
    QCOMPARE(browser.opened(), downloadOpened ? QStringList{DownloadPageAddress()} : QStringList{});
}

// The icon's pictures are resources of a library of their own; a build that loses them leaves
// every window without an icon.
void TestStartup::iconIsBuiltInAtEverySize()
{
    const QIcon icon = ApplicationIcon();
    for (int size : ApplicationIconSizes) {
        const QPixmap picture = icon.pixmap(QSize(size, size));
        // A picture missing at some size would come back null or smaller than asked for.
        QCOMPARE(picture.size(), QSize(size, size));
        // A blank picture is all gray, so a real icon must have some colour.
        QVERIFY(!picture.toImage().allGray());
    }
}

void TestStartup::readsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LookUpRequest::Source>("source");
    QTest::addColumn<QString>("words");
    using Source = LookUpRequest::Source;
    QTest::newRow("nothing") << QStringList{} << Source::Nothing << "";
    QTest::newRow("one word") << QStringList{"Strength"} << Source::Words << "Strength";
    QTest::newRow("words joined") << QStringList{"the", "tower"} << Source::Words << "the tower";
    // Outer whitespace is trimmed, and a line break inside becomes one space.
    QTest::newRow("quoted, with a line break") << QStringList{"  the\ntower "} << Source::Words << "the tower";
    QTest::newRow("selection") << QStringList{"--selection"} << Source::Selection << "";
    QTest::newRow("clipboard") << QStringList{"--clipboard"} << Source::Clipboard << "";
    // Arguments that start with '-' are skipped.
    QTest::newRow("other options ignored") << QStringList{"-x", "--style=fusion", "tower"} << Source::Words << "tower";
    // Everything after --webEngineArgs belongs to the web engine, so "tower" is not read.
    QTest::newRow("the web engine's own")
        << QStringList{"--webEngineArgs", "--no-sandbox", "tower"} << Source::Nothing << "";
    // 300 characters are cut to 256.
    QTest::newRow("no longer than a keyword") << QStringList{QString(300, 'x')} << Source::Words << QString(256, 'x');
}

void TestStartup::readsCommandLine()
{
    QFETCH(QStringList, arguments);
    // The program name goes first, as argv[0] would.
    const LookUpRequest request = ParseCommandLine(QStringList{"cardivex"} + arguments);
    // QTEST compares the value with the current row's column of that name.
    QTEST(request.source, "source");
    QTEST(request.words, "words");
}

void TestStartup::textFromOutsideReadsAlikeAtStartAndHandedOver_data()
{
    QTest::addColumn<QString>("text"); // a selection, the clipboard, or the words of the command line
    QTest::addColumn<QString>("term"); // empty: nothing to look up
    QTest::newRow("a tab") << "The\tTower"
                           << "The Tower";
    QTest::newRow("tabs around") << "\tThe Tower\t"
                                 << "The Tower";
    QTest::newRow("a line break") << "The\nTower"
                                  << "The Tower";
    QTest::newRow("CR LF") << "The\r\nTower"
                           << "The Tower";
    // Only the escape character itself becomes a space; the bytes after it stay as they are.
    QTest::newRow("a terminal's escape") << "The\x1b[2JTower"
                                         << "The [2JTower";
    // QChar(0) is appended separately, because a string literal would end at the NUL.
    QTest::newRow("a NUL") << QStringLiteral("The") + QChar(0) + QStringLiteral("Tower") << "The Tower";
    QTest::newRow("a C1 control") << "The\u0085Tower"
                                  << "The Tower";
    // Nothing but control characters leaves an empty term, so there is nothing to look up.
    QTest::newRow("only control characters") << "\t\x01\r\n"
                                             << "";
}

// A text from outside is looked up alike whether it starts the program or is handed to a running
// copy: its control characters, as its line breaks, become spaces.
void TestStartup::textFromOutsideReadsAlikeAtStartAndHandedOver()
{
    QFETCH(QString, text);
    QFETCH(QString, term);
    QCOMPARE(TermFromOutside(text), term);
    // An empty term is never handed over.
    if (term.isEmpty())
        return;
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("cardivex.socket");
    LookupServer server;
    // Listens on a socket in a temporary folder, not in the running-copy folder.
    QVERIFY(server.Listen(path));
    QStringList received;
    connect(&server, &LookupServer::keywordReceived, this,
            [&received](const QString& keyword) { received << keyword; });

    // The term handed over must arrive exactly as TermFromOutside gave it at start.
    QVERIFY(HandToRunningCopy(path, TermFromOutside(text)));
    QTRY_COMPARE(received, QStringList{term});
}

void TestStartup::lookupServerTakesOnlyKeywords_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("received");
    QTest::newRow("a keyword") << QByteArray("Königrufen") << QStringList{"Königrufen"};
    QTest::newRow("not UTF-8") << QByteArray("K\xf6nig") << QStringList{};
    QTest::newRow("a control character") << QByteArray("The\x1b[2JTower") << QStringList{};
    QTest::newRow("two lines") << QByteArray("The Tower\nStrength") << QStringList{};
    QTest::newRow("nothing") << QByteArray() << QStringList{};
    // A megabyte is refused whole, not cut to a keyword's length.
    QTest::newRow("a megabyte") << QByteArray(1024 * 1024, 'x') << QStringList{};
    // An address passes as plain keyword text.
    QTest::newRow("an address") << QByteArray("javascript:alert(1)") << QStringList{"javascript:alert(1)"};
}

// Whatever a peer sends, only one keyword comes out, and as a keyword: the address in the last
// row is a term to look up like any other, never opened.
void TestStartup::lookupServerTakesOnlyKeywords()
{
    QFETCH(QByteArray, message);
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("cardivex.socket");
    LookupServer server;
    QVERIFY(server.Listen(path));
    struct stat status {};
    QVERIFY(stat(QFile::encodeName(path).constData(), &status) == 0);
    // Only the owner may read and write the socket.
    QCOMPARE(status.st_mode & 0777, 0600u);
    QStringList received;
    connect(&server, &LookupServer::keywordReceived, this,
            [&received](const QString& keyword) { received << keyword; });
    // peerGone lets the test wait until the server has finished with the peer before comparing
    // what arrived.
    QSignalSpy gone(&server, &LookupServer::peerGone);

    QLocalSocket peer;
    peer.connectToServer(path);
    QVERIFY(peer.waitForConnected(5000));
    peer.write(message);
    peer.flush();
    peer.disconnectFromServer();
    QVERIFY(gone.wait(5000));
    QTEST(received, "received");
}

// A hundred peers at once, each with a keyword, garbage or a flood: nothing but the keyword comes
// through, peers that take too long are cut off, and a start that comes afterwards is heard.
void TestStartup::lookupServerOutlastsAHundredPeers()
{
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("cardivex.socket");
    LookupServer server;
    QVERIFY(server.Listen(path));
    QStringList received;
    connect(&server, &LookupServer::keywordReceived, this,
            [&received](const QString& keyword) { received << keyword; });

    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < 100; ++i) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(path);
        // Peers come in thirds: a keyword, bytes that are not UTF-8, and 64 KiB of 'x'.
        const QByteArray message = i % 3 == 0   ? QByteArray("Strength")
                                   : i % 3 == 1 ? QByteArray("\xff\xfe\x00")
                                                : QByteArray(64 * 1024, 'x');
        peer->write(message);
        // Disconnects only once the whole message has left the socket's buffer, which for 64 KiB
        // can take several bytesWritten signals.
        connect(peer.get(), &QLocalSocket::bytesWritten, peer.get(), [socket = peer.get()] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromServer();
        });
        peers.push_back(std::move(peer));
    }
    // Every peer must be unconnected within 10 s, through its own disconnect or through the server
    // cutting it off.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(peers.begin(), peers.end(),
                    [](const auto& peer) { return peer->state() == QLocalSocket::UnconnectedState; }),
        10000);
    QVERIFY(!received.isEmpty());
    // Garbage and floods yield nothing, so every keyword received is "Strength".
    QVERIFY(
        std::all_of(received.begin(), received.end(), [](const QString& keyword) { return keyword == "Strength"; }));
    // Closes any remaining peers before the later start.
    peers.clear();
    QVERIFY(HandToRunningCopy(path, "The Tower"));
    QTRY_COMPARE(received.last(), QStringLiteral("The Tower"));
}

void TestStartup::handedKeywordsAskOneThingAtATime_data()
{
    QTest::addColumn<QStringList>("handedDuringBox");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("nearest"); // the "did you mean" links left on show
    QStringList quickStarts;
    // 19 keywords, "xyz2" to "xyz20", none of them in the dictionary.
    for (int i = 2; i <= 20; ++i)
        quickStarts << QStringLiteral("xyz%1").arg(i);
    // Two boxes appear: one for "xyz1" and one for the latest, "xyz20". The nearest keyword "xyz"
    // is offered.
    QTest::newRow("nineteen more not found") << quickStarts << 2 << "xyz20" << QStringList{"xyz"};
    // "The Empress" is found, so no second box appears.
    QTest::newRow("one found") << QStringList{"The Empress"} << 1 << "The Empress" << QStringList{};
}

// A later start hands over a keyword that is not found; while its box is open, more starts hand
// over more. Only one box is ever open, the latest keyword is displayed after it, and the panel
// ends as that keyword alone leaves it.
void TestStartup::handedKeywordsAskOneThingAtATime()
{
    QFETCH(QStringList, handedDuringBox);
    QFETCH(int, boxes);
    QFETCH(QString, shown);
    QFETCH(QStringList, nearest);
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool", "The Empress", "The Tower", "xyz"}));
    TempSettings store;
    FakeConnection connection;
    // Read before the start, at the path where the running copy will listen.
    const QString path = runtime::runningCopySocketPath();
    int taken = 0;
    int open = 0;
    int mostOpen = 0;
    int shownBoxes = 0;
    bool allTaken = false;
    // A real box runs an event loop of its own until it is closed: the later starts come then.
    const Seam<&msgbox::setHandler> answer([&](const msgbox::Box&) {
        // open counts boxes currently inside the handler, so a mostOpen of 1 means no box ever
        // opened inside another.
        mostOpen = std::max(mostOpen, ++open);
        // Only the first box hands over more keywords; later boxes just answer.
        if (shownBoxes++ == 0) {
            for (const QString& keyword : handedDuringBox)
                HandToRunningCopy(path, keyword);
            // Keeps the box open until the server has reported the keywords handed over, for up to
            // 10 s.
            allTaken = QTest::qWaitFor([&] { return taken == handedDuringBox.size(); }, 10000);
        }
        --open;
        return msgbox::vbOK;
    });
    RunStartup();
    KeywordPanel& panel = *forms::form<MDI>().picLeft;
    auto* server = forms::form<MDI>().findChild<LookupServer*>();
    QVERIFY(server);
    connect(server, &LookupServer::keywordReceived, this, [&taken] { ++taken; });

    // "xyz1" is not in the dictionary, so it opens the first box.
    QVERIFY(HandToRunningCopy(path, "xyz1"));

    QTRY_COMPARE(panel.txtKey->text(), shown);
    QVERIFY(allTaken);
    QCOMPARE(shownBoxes, boxes);
    QCOMPARE(mostOpen, 1);
    // A hidden nearest-keywords panel counts as offering nothing.
    QCOMPARE(panel.picNearest->isVisible() ? panel.picNearest->offered() : QStringList(), nearest);
}

int main(int argc, char* argv[])
{
    // Checked before anything else, so the helper creates no places or application object of its
    // own.
    if (argc == 2 && qstrcmp(argv[1], HoldLockArgument) == 0)
        return holdRunningCopyLock(argc, argv);
    // Home, XDG and data folders of the run's own, shared with the copies it starts: the
    // running-copy lock lives in its runtime folder, and the folder outlives the lock.
    static const TempUserPlaces places;
    QApplication app(argc, argv);
    InstallMainWindow();
    // The windows record what they display and keep their size: never in the user's own files.
    const QTemporaryDir userFiles;
    // The windows' kept lists and the settings go to a temporary folder.
    setKeptListsFolder(userFiles.path());
    settings::setDirectory(userFiles.path());
    // Nor does a file opened leave its key there.
    const TempCacheFolder cache;
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
