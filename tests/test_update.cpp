/*
 * Tests the dictionary update: merging an update file into the dictionary database, directly
 * through MergeUpdateFile, in a child process (MERGE_RUNNER) that is killed or given a file-size
 * limit, and through the MDI window's Update menu with its progress window and wait dialog. Each
 * test writes OldRows as the dictionary in a TempAppDir and writes an update file of a chosen kind
 * with writeUpdateFile. It runs the merge, then compares the outcome, the counts and the rows read
 * back. The menu tests block inside modal loops once the menu item is triggered, so timers
 * (ProgressDriver, the user timer) act on the windows from inside those loops, and
 * FakeMessageBoxes records the messages. cleanup unloads frmPB after every test so none is left
 * over.
 */
#include "AccessFixtures.h"
#include "AccessWriter.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/platform/twips.h"
#include "core/update/DictionaryMerge.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/filedialog.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/update/UpdateWait.h"
#include "gui/update/frmPB.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using Rows = std::vector<DictionaryRow>;
// Registers Rows and MergeOutcome with Qt's meta-type system, so they can be QTest data columns
// read with QFETCH and QTEST.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(MergeOutcome)

namespace {

// Link values: OldRows holds Fool and Star, so an update row with either link is a duplicate, and
// the others are new links.
const QString Fool = QStringLiteral("https://example.org/fool");
const QString Star = QStringLiteral("https://example.org/star");
const QString Moon = QStringLiteral("https://example.org/moon");
const QString Sun = QStringLiteral("https://example.org/sun");
const QString Tower = QStringLiteral("https://example.org/tower");
const QString World = QStringLiteral("https://example.org/world");

// Fields go in Key, Link, Names order; Names defaults to UpdateMarker, and the "wrong marker" and
// "marker absent" rows show that an update row with any other Names makes the whole file wrong.
DictionaryRow row(const Recordset::Value& key, const Recordset::Value& link,
                  const Recordset::Value& names = UpdateMarker)
{
    return {key, link, names};
}

// The dictionary every test starts from: The Fool with a NULL Names and The Star with the marker.
// Expected rows after a merge are these two followed by the added rows in the order they were
// added.
const Rows OldRows = {row("The Fool", Fool, std::nullopt), row("The Star", Star)};

// Builds the expected dictionary for a merge: OldRows followed by `added`, compared with ==
// against what readDictionary returns, so order matters.
Rows oldRowsAnd(const Rows& added)
{
    Rows rows = OldRows;
    rows.insert(rows.end(), added.begin(), added.end());
    return rows;
}

// Renders one row per line with quoted values and NULL for absent ones, so a failed comparison
// prints the actual dictionary; row("The Fool", Fool, std::nullopt) prints the quoted key, the
// quoted link, then NULL.
QString describe(const Rows& rows)
{
    const auto text = [](const Recordset::Value& value) { return value ? '"' + *value + '"' : QStringLiteral("NULL"); };
    QStringList lines;
    for (const DictionaryRow& r : rows)
        lines << text(r.Key) + ' ' + text(r.Link) + ' ' + text(r.Names);
    return lines.join('\n');
}

// An Access update file (Jet 4) with these rows in table tarot.
[[nodiscard]] bool writeAccessFile(const QString& path, const Rows& rows, const QString& password)
{
    // Each row becomes three values in Key, Link, Names order for the tarot table.
    std::vector<std::vector<access_writer::Value>> values;
    for (const DictionaryRow& r : rows)
        values.push_back({r.Key, r.Link, r.Names});
    access_writer::Database database;
    database.password = password;
    database.tables = {access_writer::TarotTable(values)};
    QFile file(path);
    // True only when the file opens and the written byte count is above zero.
    return file.open(QIODevice::WriteOnly) && file.write(access_writer::Write(database)) > 0;
}

// Writes an update file of one kind at `path`: "database" (the right format), "access" (an
// Access file with the dictionary's password), or one that the update must refuse. False when it
// could not be written.
[[nodiscard]] bool writeUpdateFile(const QString& kind, const QString& path, const Rows& rows)
{
    // Nothing is written, so the merge meets a path with no file; returning true lets the caller's
    // QVERIFY pass.
    if (kind == "missing")
        return true;
    // Both Access kinds use the same writer; only the password differs, and just "access" gets
    // DictionaryPassword.
    if (kind == "access" || kind == "access with another password")
        return writeAccessFile(path, rows, kind == "access" ? DictionaryPassword : QStringLiteral("not-ours"));
    // The rows are ignored: the file is a prebuilt Access file on which the reader loops, either
    // allocating memory or writing warnings.
    if (kind == "memory loop" || kind == "warnings loop") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(LoopingAccessFile(kind == "memory loop" ? LibmdbLoop::Memory : LibmdbLoop::Warnings)) > 0;
    }
    // A text file with a header line and one data line; mergesUpdateFile expects it to give
    // NothingToUpdate.
    if (kind == "text") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write("Names,Key,Link\nastro,The Moon,https://example.org/moon\n") > 0;
    }
    // Every other kind, "database" included, is a dictionary-format file; FileLayout changes only
    // for the three faulty layouts.
    FileLayout layout;
    if (kind == "no table tarot")
        layout.table = QStringLiteral("updates");
    else if (kind == "no Names column")
        layout.columns = QStringList{"Key", "Link"};
    else if (kind == "other password")
        layout.password = QStringLiteral("not-the-password");
    return CreateDictionaryFile(path, rows, layout).ok();
}

// Runs SQL on a second connection so a test can hold a write lock or an open read transaction, or
// add a trigger, while the merge runs. True only on SQLITE_OK; the error text is not collected.
[[nodiscard]] bool execOn(Connection& connection, const char* sql)
{
    return sqlite3_exec(connection.handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Stands in for the progress window's five seconds: as soon as the window runs its modal loop,
// notes how it was shown and drives its 51 ticks at once.
class ProgressDriver {
public:
    // Polls every 10 ms. `boxes` is captured by reference, so it must outlive the driver, as it
    // does in menuUpdate where it is declared first.
    explicit ProgressDriver(const FakeMessageBoxes& boxes)
    {
        // The window opens once the merge, which runs meanwhile, has ended.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &boxes] {
            // Waits while no window or another window is modal, so message boxes shown before the
            // progress window do not set it off.
            if (!forms::loaded<frmPB>() || QApplication::activeModalWidget() != &forms::form<frmPB>())
                return;
            // Stops first so the ticks run once; the 51st tick unloads the window
            // (progressWindowClosesItselfOnThe51stTick).
            m_timer.stop();
            frmPB& progress = forms::form<frmPB>();
            shownModally = QApplication::activeModalWidget() == &progress;
            // Messages already shown when the progress window opened; menuUpdate expects zero, so
            // the result message must come after the window.
            messagesBefore = boxes.shown().size();
            for (int tick = 1; tick <= 51; ++tick)
                progress.Timer1_Timer();
        });
        m_timer.start();
    }

    // These keep their initial values when the progress window never became modal, which is what
    // rows with progressShown false expect.
    bool shownModally = false;
    qsizetype messagesBefore = -1;

private:
    QTimer m_timer;
};

} // namespace

// QTest runs each private slot as a test function; a slot named with _data supplies the rows of
// the slot of the same name.
class TestUpdate : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void mergesUpdateFile_data();
    void mergesUpdateFile();
    void failedMergeLeavesDictionaryAsItWas_data();
    void failedMergeLeavesDictionaryAsItWas();
    void stoppedMergeLeavesDictionaryAsItWas_data();
    void stoppedMergeLeavesDictionaryAsItWas();
    void killedMergeLeavesDictionaryAsItWas();
    void fullDiskLeavesDictionaryAsItWas();
    void progressWindowLoads();
    void progressWindowClosesItselfOnThe51stTick();
    void closingProgressWindowUnloadsIt();
    void menuUpdate_data();
    void menuUpdate();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void windowAnswersWhileTheReaderRunsAndCancelStopsIt();
};

// Runs after every test function: the progress form is unloaded and its deferred deletion
// processed, so the next forms::form<frmPB>() starts from a fresh tick count.
void TestUpdate::cleanup()
{
    forms::unload<frmPB>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One row per update file: its kind and rows, the expected outcome, the four counts and the
// dictionary after the merge.
void TestUpdate::mergesUpdateFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Rows>("update");
    QTest::addColumn<MergeOutcome>("outcome");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("withoutKey");
    QTest::addColumn<int>("withoutLink");
    QTest::addColumn<Rows>("after");

    const auto nothing = MergeOutcome::NothingToUpdate;
    const auto wrong = MergeOutcome::WrongFile;
    const auto merged = MergeOutcome::Merged;
    // Files that cannot be read, hold no tarot table or do not exist give NothingToUpdate with
    // every count zero and leave the dictionary unchanged.
    QTest::newRow("empty table") << "database" << Rows{} << nothing << 0 << 0 << 0 << 0 << OldRows;
    QTest::newRow("text file") << "text" << Rows{} << nothing << 0 << 0 << 0 << 0 << OldRows;
    QTest::newRow("database without tarot")
        << "no table tarot" << Rows{row("The Moon", Moon)} << nothing << 0 << 0 << 0 << 0 << OldRows;
    QTest::newRow("other password") << "other password" << Rows{row("The Moon", Moon)} << nothing << 0 << 0 << 0 << 0
                                    << OldRows;
    QTest::newRow("no such file") << "missing" << Rows{} << nothing << 0 << 0 << 0 << 0 << OldRows;

    // A wrong file is refused whole: the rows before the bad one are not merged either.
    QTest::newRow("wrong marker in row 3")
        << "database"
        << Rows{row("The Moon", Moon), row("The Sun", Sun), row("The Tower", Tower, "ASTRO"), row("The World", World)}
        << wrong << 0 << 0 << 0 << 0 << OldRows;
    // A missing marker, even in the last row, still makes the whole file wrong.
    QTest::newRow("marker absent in the last row")
        << "database" << Rows{row("The Moon", Moon), row("The Sun", Sun, std::nullopt)} << wrong << 0 << 0 << 0 << 0
        << OldRows;
    // A file with no Names column has no marker, so it is the wrong file, not an unreadable one.
    QTest::newRow("no Names column") << "no Names column" << Rows{row("The Moon", Moon)} << wrong << 0 << 0 << 0 << 0
                                     << OldRows;

    // Duplicates are found by Link alone: both links are in OldRows, so both rows are skipped, and
    // in the next row a new Key with an old Link is skipped too.
    QTest::newRow("every Link already present")
        << "database" << Rows{row("The Fool", Fool), row("The Star", Star)} << merged << 0 << 2 << 0 << 0 << OldRows;
    QTest::newRow("new Key with an old Link")
        << "database" << Rows{row("Le Mat", Fool)} << merged << 0 << 1 << 0 << 0 << OldRows;
    // A known Key with a new Link is added, so the dictionary then holds two rows keyed "The
    // Fool".
    QTest::newRow("old Key with a new Link") << "database" << Rows{row("The Fool", Fool + "/2")} << merged << 1 << 0
                                             << 0 << 0 << oldRowsAnd({row("The Fool", Fool + "/2")});
    // Links compare exactly: "FOOL" in capitals and Star with a trailing space both count as new,
    // giving 2 added.
    QTest::newRow("Link differing only in case or a trailing space")
        << "database" << Rows{row("The Fool", "https://example.org/FOOL"), row("The Star", Star + ' ')} << merged << 2
        << 0 << 0 << 0 << oldRowsAnd({row("The Fool", "https://example.org/FOOL"), row("The Star", Star + ' ')});
    // Links added earlier from the same file count as present: The Moon is added, La Lune with the
    // same link is skipped (1 added, 1 skipped).
    QTest::newRow("same new Link twice") << "database" << Rows{row("The Moon", Moon), row("La Lune", Moon)} << merged
                                         << 1 << 1 << 0 << 0 << oldRowsAnd({row("The Moon", Moon)});
    // NULL and empty count alike: no Link on The Moon and "" on one Tower give withoutLink 2, NULL
    // and "" Keys give withoutKey 2, and only the last Tower row is added.
    QTest::newRow("rows without Link or Key") << "database"
                                              << Rows{row("The Moon", std::nullopt), row(std::nullopt, Sun),
                                                      row("", World), row("The Tower", ""), row("The Tower", Tower)}
                                              << merged << 1 << 0 << 2 << 2 << oldRowsAnd({row("The Tower", Tower)});
}

// Merges with no stop flag, checks each count against its column with QTEST, then reads the
// dictionary back.
void TestUpdate::mergesUpdateFile()
{
    QFETCH(QString, kind);
    QFETCH(Rows, update);
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    const QString updatePath = dir.filePath("update.mdb");
    QVERIFY(writeUpdateFile(kind, updatePath, update));

    const MergeResult result = MergeUpdateFile(updatePath, DataFilePath());
    QTEST(result.outcome, "outcome");
    QTEST(result.added, "added");
    QTEST(result.skipped, "skipped");
    QTEST(result.withoutKey, "withoutKey");
    QTEST(result.withoutLink, "withoutLink");
    QFETCH(Rows, after);
    const Rows rows = dir.readDictionary();
    // On failure the message lists the rows actually stored, through describe.
    QVERIFY2(rows == after, qPrintable(describe(rows)));
}

// Each obstacle is paired with words the merge's error text must contain.
void TestUpdate::failedMergeLeavesDictionaryAsItWas_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("errorWords");
    QTest::newRow("dictionary missing") << "missing"
                                        << "does not exist";
    QTest::newRow("another program writing") << "writer"
                                             << "cannot be changed";
    QTest::newRow("a reader blocks the commit") << "reader"
                                                << "could not be saved";
    QTest::newRow("a row refused mid-merge") << "refusal"
                                             << "refused by the dictionary";
}

// The update's third row is keyed "Refused", so with the trigger two inserts succeed before the
// abort. The result must still be Failed with added 0 and the old rows, so no row stored before
// the failure may stay.
void TestUpdate::failedMergeLeavesDictionaryAsItWas()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, errorWords);
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    const QString updatePath = dir.filePath("update.mdb");
    QVERIFY(
        writeUpdateFile("database", updatePath,
                        {row("The Moon", Moon), row("The Sun", Sun), row("Refused", Tower), row("The World", World)}));

    std::unique_ptr<Connection> other;
    // Opened for every case; for "missing" it is closed again before the dictionary file is
    // removed.
    QVERIFY(OpenConnection(other, DataFilePath()));
    if (obstacle == "missing") {
        other.reset();
        QVERIFY(QFile::remove(DataFilePath()));
    } else if (obstacle == "writer") {
        // BEGIN IMMEDIATE takes the write lock at once, so the merge cannot start its own write.
        QVERIFY(execOn(*other, "BEGIN IMMEDIATE;"));
    } else if (obstacle == "reader") {
        // The open transaction that has read the table keeps a read lock, which lets the merge
        // write but not commit.
        QVERIFY(execOn(*other, "BEGIN; SELECT count(*) FROM tarot;"));
    } else {
        // Aborts only the insert whose Key is 'Refused', with the text that errorWords expects.
        QVERIFY(execOn(*other, "CREATE TRIGGER refuse BEFORE INSERT ON tarot WHEN NEW.Key = 'Refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused by the dictionary'); END;"));
    }

    const MergeResult result = MergeUpdateFile(updatePath, DataFilePath());
    QCOMPARE(result.outcome, MergeOutcome::Failed);
    QCOMPARE(result.added, 0);
    QVERIFY2(result.error.contains(errorWords), qPrintable(result.error));

    // With no dictionary the merge must fail without creating one, so there is nothing to read
    // back.
    if (obstacle == "missing") {
        QVERIFY2(!QFileInfo::exists(DataFilePath()), "a missing dictionary is never created");
        return;
    }
    // Ends the second connection's transaction, releasing its lock before the dictionary is read
    // back.
    other->RollbackTrans();
    const Rows rows = dir.readDictionary();
    QVERIFY2(rows == OldRows, qPrintable(describe(rows)));
}

void TestUpdate::stoppedMergeLeavesDictionaryAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("one of our files") << "database";
    QTest::newRow("an Access file") << "access";
}

// A stop asked for before the merge is stored is a cancel, whatever the file holds.
void TestUpdate::stoppedMergeLeavesDictionaryAsItWas()
{
    QFETCH(QString, kind);
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    QVERIFY(QFile::link(QStringLiteral(CARDIVEX_DICT_PATH), dir.filePath("cardivex-dict")));
    const QString updatePath = dir.filePath("update.mdb");
    QVERIFY(writeUpdateFile(kind, updatePath, {row("The Moon", Moon), row("The Sun", Sun)}));

    // Passed by pointer to const; the merge only reads it.
    const std::atomic<bool> stop{true};
    const MergeResult result = MergeUpdateFile(updatePath, DataFilePath(), &stop);
    QCOMPARE(result.outcome, MergeOutcome::Cancelled);
    QCOMPARE(result.added, 0);
    QVERIFY(dir.readDictionary() == OldRows);
}

void TestUpdate::killedMergeLeavesDictionaryAsItWas()
{
    // Rows long enough that the merge spills pages into the dictionary file before it commits.
    TempAppDir dir;
    // 200 characters of padding make each Link long: 20000 old rows and 60000 new ones, each above
    // 200 bytes.
    const QString padding(200, 'x');
    Rows old, update;
    for (int i = 0; i < 20000; ++i)
        old.push_back(row(QStringLiteral("Old %1").arg(i),
                          QStringLiteral("https://example.org/old/%1/%2").arg(i).arg(padding), std::nullopt));
    for (int i = 0; i < 60000; ++i)
        update.push_back(
            row(QStringLiteral("New %1").arg(i), QStringLiteral("https://example.org/new/%1/%2").arg(i).arg(padding)));
    dir.writeDictionary(old);
    const QString updatePath = dir.filePath("update.mdb");
    QVERIFY(CreateDictionaryFile(updatePath, update));
    // The rollback journal that SQLite keeps beside the database while a write transaction is
    // open.
    const QString journal = DataFilePath() + "-journal";
    const qint64 sizeBefore = QFileInfo(DataFilePath()).size();

    // Runs the merge in a child process so it can be killed in the middle of a write.
    QProcess runner;
    runner.start(QStringLiteral(MERGE_RUNNER), {updatePath, DataFilePath()});
    QVERIFY(runner.waitForStarted());
    const QDeadlineTimer deadline(60000);
    // Polls every millisecond until the journal exists and the dictionary file has grown past its
    // old size, meaning pages have reached the file itself. It fails if the runner ends first or
    // 60 seconds pass.
    while (!QFileInfo::exists(journal) || QFileInfo(DataFilePath()).size() <= sizeBefore) {
        QVERIFY2(!runner.waitForFinished(1), "the merge ended before it could be interrupted");
        QVERIFY(!deadline.hasExpired());
    }
    // QProcess::kill sends SIGKILL on this platform, so the runner cleans nothing up and the
    // journal stays.
    runner.kill();
    QVERIFY(runner.waitForFinished());
    QVERIFY2(QFileInfo::exists(journal), "killed while the merge was writing");

    // Reading alone cannot undo the interrupted change; the program's next start, which opens the
    // dictionary for writing, does.
    std::vector<DictionaryRow> unread;
    // Reading gives an error containing "interrupted" instead of rows.
    const Status readOnly = ReadDictionaryFile(DataFilePath(), unread);
    QVERIFY2(readOnly.error().contains("interrupted"), qPrintable(readOnly.error()));
    // KeywordIndexCache::Current succeeds and indexes exactly the 20000 old rows, and
    // dir.readDictionary gives back the old rows only.
    KeywordIndexCache keywords;
    std::shared_ptr<const KeywordIndex> index;
    QVERIFY(keywords.Current(DataFilePath(), index));
    QCOMPARE(index->size(), int(old.size()));
    QVERIFY(dir.readDictionary() == old);

    // The file is whole: the same merge, run again, completes.
    QCOMPARE(MergeUpdateFile(updatePath, DataFilePath()).added, 60000);
    Rows merged = old;
    merged.insert(merged.end(), update.begin(), update.end());
    QVERIFY(dir.readDictionary() == merged);
}

void TestUpdate::fullDiskLeavesDictionaryAsItWas()
{
    // The merge runs in a process whose files may not grow past a megabyte more than the
    // dictionary holds now, as on a disk that fills up during the merge. The update is larger
    // than the page cache, so the merge spills pages into the file before it fails.
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    Rows update;
    const QString padding(200, 'x');
    for (int i = 0; i < 20000; ++i)
        update.push_back(
            row(QStringLiteral("New %1").arg(i), QStringLiteral("https://example.org/%1/%2").arg(i).arg(padding)));
    const QString updatePath = dir.filePath("update.mdb");
    QVERIFY(CreateDictionaryFile(updatePath, update));
    const qint64 sizeBefore = QFileInfo(DataFilePath()).size();
    // The limit is the current size plus 1048576 bytes, while the 20000 update rows carry about
    // 4.8 MB of links, so the merge passes the limit.
    const rlim_t sizeLimit = rlim_t(sizeBefore) + 1024 * 1024;

    QProcess runner;
    // The modifier runs in the child after fork and before exec, so only the runner gets the
    // signal setting and the limit.
    runner.setChildProcessModifier([sizeLimit] {
        // A write past the limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{sizeLimit, sizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    runner.start(QStringLiteral(MERGE_RUNNER), {updatePath, DataFilePath()});
    QVERIFY(runner.waitForFinished(60000));
    // The runner prints its result on standard output as "outcome N added A skipped S"; here N is
    // Failed and both counts are zero.
    QCOMPARE(runner.readAllStandardOutput().trimmed(),
             QByteArray("outcome ") + QByteArray::number(int(MergeOutcome::Failed)) + " added 0 skipped 0");

    // After the failed write the merge has rolled back and the journal is gone.
    QVERIFY2(!QFileInfo::exists(DataFilePath() + "-journal"), "no journal is left beside the dictionary");
    // Restored pages are encrypted afresh: the bytes differ while the pages and the size do not.
    QCOMPARE(QFileInfo(DataFilePath()).size(), sizeBefore);
    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(DataFilePath(), rows));
    QVERIFY(rows == OldRows);
}

// Sizes and positions are given in twips and converted with twips::toPixels. Equal minimum and
// maximum sizes fix the window's size, and it is centred on the primary screen's available area.
void TestUpdate::progressWindowLoads()
{
    frmPB& progress = forms::form<frmPB>();
    QCOMPARE(progress.windowTitle(), QStringLiteral("Cardivex v1.10"));
    const QSize client(twips::toPixels(5925), twips::toPixels(1305));
    QCOMPARE(progress.minimumSize(), client);
    QCOMPARE(progress.maximumSize(), client);
    QVERIFY(!(progress.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(progress.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());

    QCOMPARE(progress.Label1->text(), QStringLiteral("Please wait while Dictionary is Updating ...."));
    QCOMPARE(progress.Label1->geometry(),
             QRect(twips::toPixels(1110), twips::toPixels(240), twips::toPixels(3690), twips::toPixels(195)));
    // Label1 must be at least as large as its size hint so its text is not clipped.
    QVERIFY2(progress.Label1->width() >= progress.Label1->sizeHint().width() &&
                 progress.Label1->height() >= progress.Label1->sizeHint().height(),
             "the whole text shows");
    QCOMPARE(progress.PB->geometry(),
             QRect(twips::toPixels(195), twips::toPixels(720), twips::toPixels(5520), twips::toPixels(300)));
    // The bar runs from 0 to 50 and Timer1 fires every 100 ms, so 51 ticks take about 5.1 seconds
    // before the window closes.
    QCOMPARE(progress.PB->minimum(), 0);
    QCOMPARE(progress.PB->maximum(), 50);
    QVERIFY(!progress.PB->isHidden());
    QCOMPARE(progress.Timer1->interval(), 100);
    QVERIFY(progress.Timer1->isActive());
}

// Fifty ticks fill the bar to its maximum and leave the window loaded and ticking. The 51st
// unloads it, resets tickCount, stops the timer and hides the bar. The object is deleted later, so
// the QPointer becomes null only once deferred deletions are processed.
void TestUpdate::progressWindowClosesItselfOnThe51stTick()
{
    QPointer<frmPB> progress = &forms::form<frmPB>();
    for (int tick = 1; tick <= 50; ++tick)
        progress->Timer1_Timer();
    QCOMPARE(progress->PB->value(), 50);
    QVERIFY(forms::loaded<frmPB>());
    QVERIFY(progress->Timer1->isActive());

    progress->Timer1_Timer();
    QVERIFY(!forms::loaded<frmPB>());
    QCOMPARE(progress->tickCount(), 0);
    QVERIFY(!progress->Timer1->isActive());
    QVERIFY(progress->PB->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(progress.isNull());
}

// Closing with reject after one tick also unloads the window and stops its timer, and the form
// fetched afterwards starts at tick 0.
void TestUpdate::closingProgressWindowUnloadsIt()
{
    frmPB& progress = forms::form<frmPB>();
    progress.Timer1_Timer();
    progress.reject();
    QVERIFY(!forms::loaded<frmPB>());
    QVERIFY(!progress.Timer1->isActive());
    QCOMPARE(forms::form<frmPB>().tickCount(), 0);
}

void TestUpdate::menuUpdate_data()
{
    // Message placeholders <update> and <dictionary> are replaced with the real paths in
    // menuUpdate; "\r" separates the lines of one message.
    QTest::addColumn<QString>("pick"); // "cancel", or the kind of file picked
    QTest::addColumn<Rows>("update");
    QTest::addColumn<QString>("message"); // empty when none is shown
    QTest::addColumn<bool>("progressShown");
    QTest::addColumn<Rows>("after");

    const QString success = QStringLiteral("Cardivex Successfully Updated\rPlease restart dictionary ");
    // Cancel: no file is picked, so there is no message and no progress window, and the dictionary
    // is unchanged.
    QTest::newRow("cancel") << "cancel" << Rows{} << "" << false << OldRows;
    QTest::newRow("empty table") << "database" << Rows{} << "There is nothing to Update" << false << OldRows;
    // When the file cannot be read, the reason follows "There is nothing to Update" on a second
    // line.
    QTest::newRow("text file") << "text" << Rows{}
                               << "There is nothing to Update\rThe file \"<update>\" cannot be read: it is damaged, or "
                                  "it is not a Cardivex dictionary."
                               << false << OldRows;
    // The update file is written first and then left with an interrupted change, so reading it is
    // refused.
    QTest::newRow("journal left beside the update file")
        << "database with journal" << Rows{row("The Moon", Moon)}
        << "There is nothing to Update\rThe file \"<update>\" holds a change that was interrupted. It is undone the "
           "next time Cardivex opens the file for writing."
        << false << OldRows;
    // One row carries another marker, so the count of rows without the marker is 1.
    QTest::newRow("wrong file") << "database" << Rows{row("The Moon", Moon), row("The Sun", Sun, "Astro")}
                                << "This is the wrong file! Lookup online help\rrows without the marker: 1" << false
                                << OldRows;
    // Le Mat has the old Fool link and is skipped, so only The Moon is added, and the count is
    // singular.
    QTest::newRow("merged") << "database" << Rows{row("The Moon", Moon), row("Le Mat", Fool)}
                            << success + "\r1 keyword added" << true << oldRowsAnd({row("The Moon", Moon)});
    // "" and NULL Keys both count as rows without a keyword (2), Le Monde's "" Link is the one row
    // without a link, and the two good rows make the count plural.
    QTest::newRow("merged, rows without a keyword or a link")
        << "database"
        << Rows{row("The Moon", Moon), row("The Sun", Sun), row("", Tower), row(std::nullopt, World),
                row("Le Monde", "")}
        << success + "\r2 keywords added, 2 rows without a keyword skipped, 1 row without a link skipped" << true
        << oldRowsAnd({row("The Moon", Moon), row("The Sun", Sun)});
    // A merge that adds nothing still shows the progress window and the success message.
    QTest::newRow("nothing new") << "database" << Rows{row("Le Mat", Fool)}
                                 << success + "\rNo new keywords: every row is in the dictionary already" << true
                                 << OldRows;
    QTest::newRow("nothing new, a row without a keyword")
        << "database" << Rows{row("Le Mat", Fool), row("", Moon)}
        << success + "\rNo new keywords, 1 row without a keyword skipped" << true << OldRows;
    // The dictionary is removed after the update file is written. `after` is empty, so menuUpdate
    // expects the list as it was at load and does not read the dictionary.
    QTest::newRow("dictionary missing")
        << "database without dictionary" << Rows{row("The Moon", Moon)}
        << "The dictionary was not updated; it is as it was.\rThe file \"<dictionary>\" does not exist." << false
        << Rows{};

    // Access update files take the same road once the tool has read them.
    QTest::newRow("Access file merged") << "access" << Rows{row("The Moon", Moon), row("Le Mat", Fool)}
                                        << success + "\r1 keyword added" << true << oldRowsAnd({row("The Moon", Moon)});
    QTest::newRow("Access file, wrong file")
        << "access" << Rows{row("The Moon", Moon), row("The Sun", Sun, std::nullopt)}
        << "This is the wrong file! Lookup online help\rrows without the marker: 1" << false << OldRows;
    QTest::newRow("Access file, empty table") << "access" << Rows{} << "There is nothing to Update" << false << OldRows;
    QTest::newRow("Access file, another password")
        << "access with another password" << Rows{row("The Moon", Moon)}
        << "There is nothing to Update\rThe file \"<update>\" cannot be read: it has another database password."
        << false << OldRows;
    // The reader's child process ends at a limit of its own; the window says which.
    QTest::newRow("Access file on which libmdb loops as it allocates")
        << "memory loop" << Rows{}
        << "There is nothing to Update\rThe file \"<update>\" cannot be read: reading it needed more than 1024 MiB of "
           "memory, so it was stopped."
        << false << OldRows;
    QTest::newRow("Access file on which libmdb loops writing warnings")
        << "warnings loop" << Rows{}
        << "There is nothing to Update\rThe file \"<update>\" cannot be read: the Access reader wrote more than 1024 "
           "KiB of warnings on it, so it was stopped."
        << false << OldRows;
    // MakeNotAFile creates the FIFO; the update refuses it as not a file.
    QTest::newRow("a FIFO") << "a FIFO" << Rows{}
                            << "There is nothing to Update\rThe file \"<update>\" cannot be read: it is a pipe, a "
                               "socket or a device, not a file."
                            << false << OldRows;
}

void TestUpdate::menuUpdate()
{
    QFETCH(QString, pick);
    QFETCH(Rows, update);
    QFETCH(QString, message);
    QFETCH(bool, progressShown);
    QFETCH(Rows, after);
    SKIP_MEMORY_LOOP_UNDER_SANITIZER(pick == "memory loop");
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    FakeMessageBoxes boxes;
    MDI mdi;
    mdi.Form_Load();
    // Recorded after Form_Load, so it can be compared when nothing is merged or the dictionary is
    // missing.
    const QStringList listBefore = listedKeywords(*mdi.picLeft->lstKeys);

    // The program reads Access files with the tool beside it.
    QVERIFY(QFile::link(QStringLiteral(CARDIVEX_DICT_PATH), dir.filePath("cardivex-dict")));
    // Only the FIFO pick gets a special path; every other pick uses update.mdb in the temporary
    // directory.
    const QString updatePath = pick == "a FIFO" ? MakeNotAFile(pick, dir.path()) : dir.filePath("update.mdb");
    // Text, Access and loop kinds are written as they are named. Every other pick except cancel
    // and the FIFO gets a dictionary-format file, with the journal or the dictionary removal added
    // afterwards.
    if (pick == "text" || pick.startsWith("access") || pick.endsWith("loop"))
        QVERIFY(writeUpdateFile(pick, updatePath, update));
    else if (pick != "cancel" && pick != "a FIFO")
        QVERIFY(writeUpdateFile("database", updatePath, update));
    // The next file name requested is this path; for cancel it is an empty string.
    NextFileName picked(pick == "cancel" ? QString() : updatePath);
    if (pick == "database with journal")
        leaveInterruptedChange(updatePath);
    if (pick == "database without dictionary")
        QVERIFY(QFile::remove(DataFilePath()));
    // Focus starts on the list: it must stay there when no message is shown and move to txtKey
    // after any message.
    mdi.picLeft->lstKeys->setFocus();

    // Created before trigger(), because trigger() returns only after the modal windows have
    // closed.
    ProgressDriver progress(boxes);
    QElapsedTimer clock;
    clock.start();
    mdi.mnuUpdate->trigger();
    // From the file chosen to the message, the progress window's five seconds left out.
    QVERIFY2(clock.elapsed() < 35000, "the user hears within 35 seconds");

    // Exactly one prompt when a message is expected, with both placeholders replaced by the actual
    // paths.
    QCOMPARE(
        boxes.prompts(),
        message.isEmpty()
            ? QStringList()
            : QStringList{QString(message).replace("<dictionary>", DataFilePath()).replace("<update>", updatePath)});
    for (const msgbox::Box& box : boxes.shown()) {
        QCOMPARE(box.flags, msgbox::vbInformation);
        QCOMPARE(box.title, QStringLiteral("Cardivex"));
    }
    QCOMPARE(progress.shownModally, progressShown);
    if (progressShown)
        QCOMPARE(progress.messagesBefore, 0);
    QVERIFY(!forms::loaded<frmPB>());
    QCOMPARE(mdi.focusWidget(), message.isEmpty() ? static_cast<QWidget*>(mdi.picLeft->lstKeys)
                                                  : static_cast<QWidget*>(mdi.picLeft->txtKey));
    // The list is current at once: a merge's new keywords are listed without a restart.
    QStringList listAfter = listBefore;
    if (!after.empty()) {
        listAfter.clear();
        for (const DictionaryRow& r : after)
            listAfter << *r.Key;
    }
    QCOMPARE(listedKeywords(*mdi.picLeft->lstKeys), listAfter);
    if (after.empty())
        return;
    const Rows rows = dir.readDictionary();
    QVERIFY2(rows == after, qPrintable(describe(rows)));
}

void TestUpdate::refusesWhatIsNotAFile_data()
{
    // One row for each entry of NotAFileKinds, with the reason the error message must end with.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const NotAFile& notAFile : NotAFileKinds())
        QTest::newRow(qPrintable(notAFile.kind)) << notAFile.kind << notAFile.reason;
}

// Nothing is opened that would wait for a writer; the dictionary is not touched.
void TestUpdate::refusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    const QString updatePath = MakeNotAFile(kind, dir.path());
    QVERIFY(!updatePath.isEmpty());

    // NothingToUpdate, with an error in the form: The file "<path>" cannot be read: <reason>.
    const MergeResult result = MergeUpdateFile(updatePath, DataFilePath());
    QCOMPARE(result.outcome, MergeOutcome::NothingToUpdate);
    QCOMPARE(result.error, QStringLiteral("The file \"%1\" cannot be read: %2").arg(updatePath, reason));
    QVERIFY(dir.readDictionary() == OldRows);
}

namespace {

// How many processes of this name this process has started and not yet reaped.
int childProcesses(const QByteArray& name)
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...", where the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // The name lies between the first '(' and the last ')'. Two characters after the last ')'
        // come the state and then the parent pid, so for "123 (a b) S 456 …" fields[1] is "456". A
        // process counts only when its parent is this test process.
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open >= 0 && fields.size() > 1 && line.mid(open + 1, close - open - 1) == name &&
            fields[1].toLongLong() == QCoreApplication::applicationPid())
            ++count;
    }
    return count;
}

} // namespace

// On this file libmdb loops without end, neither allocating nor writing: only the tool's time
// limit, thirty seconds on, would stop it. Meanwhile the window's own timers keep firing, and
// Cancel ends the reader at once.
void TestUpdate::windowAnswersWhileTheReaderRunsAndCancelStopsIt()
{
    TempAppDir dir;
    dir.writeDictionary(OldRows);
    FakeMessageBoxes boxes;
    MDI mdi;
    mdi.Form_Load();
    QVERIFY(QFile::link(QStringLiteral(CARDIVEX_DICT_PATH), dir.filePath("cardivex-dict")));
    const QString updatePath = dir.filePath("loop.mdb");
    QFile file(updatePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The Silent loop neither allocates nor writes warnings, so neither limit stops the reader.
    QVERIFY(file.write(LoopingAccessFile(LibmdbLoop::Silent)) > 0);
    file.close();
    NextFileName picked(updatePath);

    // Counts 20 ms heartbeats; they advance only if the event loop runs while the reader runs.
    int beats = 0, beatsWhenReaderSeen = -1;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
    heartbeat.start(20);
    QElapsedTimer sinceCancel;
    bool wholeTextShown = false;
    QTimer user;
    // Acts only once UpdateWait is the modal window and exactly one reader child exists. It then
    // waits 10 more heartbeats, about 200 ms, checks that the whole message fits, starts the clock
    // and clicks Cancel.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* wait = qobject_cast<UpdateWait*>(QApplication::activeModalWidget());
        if (!wait || childProcesses("cardivex-dict") != 1)
            return;
        if (beatsWhenReaderSeen < 0)
            beatsWhenReaderSeen = beats;
        if (beats - beatsWhenReaderSeen < 10)
            return;
        user.stop();
        wholeTextShown = wait->message->width() >= wait->message->sizeHint().width();
        sinceCancel.start();
        wait->cancelButton->click();
    });
    user.start(20);
    mdi.mnuUpdate->trigger();

    // sinceCancel is valid only if the click happened, which needs the timers to have fired during
    // the read.
    QVERIFY2(sinceCancel.isValid(), "the window's timers fired while the reader ran");
    QVERIFY(wholeTextShown);
    QVERIFY2(sinceCancel.elapsed() < 2000, "Cancel stops the reader at once");
    // No reader child is left, not even an unreaped one; no message is shown and the dictionary is
    // unchanged.
    QCOMPARE(childProcesses("cardivex-dict"), 0);
    QCOMPARE(boxes.prompts(), QStringList());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(dir.readDictionary() == OldRows);
}

CARDIVEX_GUI_TEST_MAIN(TestUpdate)
#include "test_update.moc"
