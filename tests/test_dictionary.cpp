#include "core/dictionary/Connection.h"
#include "core/dictionary/DerivedKeys.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/InstalledRecord.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/platform/runtime.h"
#include "core/update/DictionaryMerge.h"
#include "core/update/InstalledRows.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    void parsesConnectionString_data();
    void parsesConnectionString();
    void dataFilePathJoinsDirectoryAndName();
    void choosesWhereTheDictionaryLives_data();
    void choosesWhereTheDictionaryLives();
    void userCopyThatCannotBeWrittenIsReported();
    void unfinishedUserCopyIsMadeAgain_data();
    void unfinishedUserCopyIsMadeAgain();
    void installedRowsComeIntoTheUsersCopy_data();
    void installedRowsComeIntoTheUsersCopy();
    void placesFollowTheProgramAndXdgFolders();
    void walksRowsInTableOrder();
    void tellsAbsentFromEmpty();
    void emptyTableHasNoRows();
    void opensPathsWithSpacesAndSemicolons();
    void countsBeyondSixteenBits();
    void refusesUnreadableFiles_data();
    void refusesUnreadableFiles();
    void reportsLockedFile();
    void addedRowJoinsRecordsetAndFile();
    void rolledBackChangesLeaveFileAsItWas();
    void readOnlyConnectionRefusesWrites();
    void derivesEachFilesKeyOnce();
    void keepsDerivedKeysBetweenRuns_data();
    void keepsDerivedKeysBetweenRuns();
    void keptKeysAreTheUsersAlone();
    void keptKeysFollowXdgCacheHome_data();
    void keptKeysFollowXdgCacheHome();
    void keepsNoPlaintextOnDisk();
};

void TestDictionary::parsesConnectionString_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "UID=;PWD=secret;DBQ=/a/tarot.dll"
                           << "secret"
                           << "/a/tarot.dll";
    // The path is taken as everything after DBQ=, so the ';' and the spaces inside it stay part of
    // the path.
    QTest::newRow("path with ; and spaces") << "UID=;PWD=pw;DBQ=/my dir;x/ta rot.dll"
                                            << "pw"
                                            << "/my dir;x/ta rot.dll";
    // A "PWD=" inside the path must not be read as a second password field.
    QTest::newRow("path holding PWD=") << "PWD=pw;DBQ=/x/PWD=y"
                                       << "pw"
                                       << "/x/PWD=y";
    // Without a DBQ field the path is empty, not an error.
    QTest::newRow("no path") << "UID=;PWD=pw"
                             << "pw"
                             << "";
}

void TestDictionary::parsesConnectionString()
{
    QFETCH(QString, connectionString);
    const ConnectionTarget target = ParseConnectionString(connectionString);
    QTEST(target.password, "password");
    QTEST(target.path, "path");
}

void TestDictionary::dataFilePathJoinsDirectoryAndName()
{
    QCOMPARE(DataFilePathIn(QStringLiteral("/opt/cardivex")), QStringLiteral("/opt/cardivex/tarot.dll"));
    // The folder and the name are joined with one '/' without collapsing slashes, so "/" gives
    // "//tarot.dll".
    QCOMPARE(DataFilePathIn(QStringLiteral("/")), QStringLiteral("//tarot.dll"));
}

namespace {

// A program folder, an installed share folder and a user's data folder under one temporary root.
struct PlacesFixture {
    QTemporaryDir root;
    DictionaryPlaces places;

    PlacesFixture()
    {
        // Three kinds of place under one root: beside the program in bin, two installed share
        // folders searched in order, and the user's data folder.
        places.besideProgram = root.filePath("bin/tarot.dll");
        places.installed = {root.filePath("usr/share/cardivex/tarot.dll"),
                            root.filePath("opt/share/cardivex/tarot.dll")};
        places.userCopy = root.filePath("home/.local/share/cardivex/tarot.dll");
    }
    // Writes a dictionary holding one keyword at `path`.
    bool write(const QString& path, const QString& keyword) const
    {
        // The parent folders are made first; a failure in either step returns false.
        return QDir().mkpath(QFileInfo(path).path()) && CreateDictionaryFile(path, rowsWithKeys({keyword})).ok();
    }
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a missing file and an empty file
    // compare alike.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestDictionary::choosesWhereTheDictionaryLives_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<int>("installedAt"); // index into the installed places, -1 for none
    QTest::addColumn<bool>("userCopy");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("userKeyword"); // what the user's copy holds after PrepareUserCopy

    QTest::newRow("beside the program only") << true << -1 << false << "beside"
                                             << "";
    QTest::newRow("beside wins over installed") << true << 0 << false << "beside"
                                                << "";
    QTest::newRow("installed: first copy made") << false << 0 << false << "user"
                                                << "Installed";
    QTest::newRow("installed in a later data folder") << false << 1 << false << "user"
                                                      << "Installed";
    QTest::newRow("installed: the user's copy is kept") << false << 0 << true << "user"
                                                        << "Users own";
    // When nothing exists, the chosen place is still beside the program, so start-up reports the
    // file missing there.
    QTest::newRow("nothing: start-up finds it missing") << false << -1 << false << "beside"
                                                        << "";
    // A user copy with no installed file behind it is not chosen.
    QTest::newRow("a user copy alone is not an installation") << false << -1 << true << "beside"
                                                              << "Users own";
}

void TestDictionary::choosesWhereTheDictionaryLives()
{
    QFETCH(bool, beside);
    QFETCH(int, installedAt);
    QFETCH(bool, userCopy);
    QFETCH(QString, chosen);
    QFETCH(QString, userKeyword);
    const PlacesFixture fixture;
    const DictionaryPlaces& places = fixture.places;
    // Each "!flag ||" form writes a file only when the row asks for it, and fails the row if that
    // write fails.
    QVERIFY(!beside || fixture.write(places.besideProgram, "Beside"));
    QVERIFY(installedAt < 0 || fixture.write(places.installed[installedAt], "Installed"));
    QVERIFY(!userCopy || fixture.write(places.userCopy, "Users own"));
    // The installed bytes are read before, so the test can prove that neither call changes the
    // installed file.
    const QByteArray installedBefore = installedAt < 0 ? QByteArray() : contentsOf(places.installed[installedAt]);

    QCOMPARE(ChooseDataFile(places), chosen == "beside" ? places.besideProgram : places.userCopy);
    // PrepareUserCopy succeeds in every row, including those with nothing to copy.
    QVERIFY(PrepareUserCopy(places));

    std::vector<DictionaryRow> rows;
    if (userKeyword.isEmpty()) {
        QVERIFY(!QFileInfo::exists(places.userCopy));
    } else {
        QVERIFY(ReadDictionaryFile(places.userCopy, rows));
        QCOMPARE(rows.at(0).Key, userKeyword);
    }
    if (installedAt >= 0)
        QCOMPARE(contentsOf(places.installed[installedAt]), installedBefore);
    // A first copy made now is recorded as having met the installed file it was made from.
    const std::optional<InstalledStamp> recorded = ReadInstalledRecord(places.userCopy);
    // Only a copy just made from the installed file carries a record. A kept copy, or no copy at
    // all, has none.
    if (userKeyword == "Installed")
        QVERIFY(recorded == StampOf(installedBefore));
    else
        QVERIFY(!recorded);
}

void TestDictionary::userCopyThatCannotBeWrittenIsReported()
{
    const PlacesFixture fixture;
    QVERIFY(fixture.write(fixture.places.installed[0], "Installed"));
    // A file where the user's data folder should be keeps the copy from being made.
    QVERIFY(QDir().mkpath(fixture.root.filePath("home/.local/share")));
    // A plain file standing where the cardivex folder should be means the user's folder cannot be
    // made under it.
    QFile blocker(fixture.root.filePath("home/.local/share/cardivex"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Status prepared = PrepareUserCopy(fixture.places);
    QVERIFY(!prepared);
    // The error must name the copy that could not be made.
    QVERIFY(prepared.error().contains(fixture.places.userCopy));
}

void TestDictionary::unfinishedUserCopyIsMadeAgain_data()
{
    QTest::addColumn<QString>("left"); // what an older version left as the user's copy
    QTest::addColumn<bool>("madeAgain");
    QTest::newRow("nothing, on a full disk") << "empty" << true;
    QTest::newRow("the installed file cut short") << "cut short" << true;
    QTest::newRow("a smaller file of its own, which may hold merged rows") << "own" << false;
}

// A first copy a full disk cut short holds nothing the installed file does not, so it is made
// again; any other copy is the user's, and stays.
void TestDictionary::unfinishedUserCopyIsMadeAgain()
{
    QFETCH(QString, left);
    QFETCH(bool, madeAgain);
    const PlacesFixture fixture;
    const DictionaryPlaces& places = fixture.places;
    QStringList keywords;
    for (int i = 0; i < 300; ++i)
        keywords << QStringLiteral("Installed %1").arg(i);
    QVERIFY(QDir().mkpath(QFileInfo(places.installed[0]).path()));
    QVERIFY(CreateDictionaryFile(places.installed[0], rowsWithKeys(keywords)));
    const QByteArray installed = contentsOf(places.installed[0]);
    if (left == "own") {
        QVERIFY(fixture.write(places.userCopy, "Users own"));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(places.userCopy).path()));
        QFile copy(places.userCopy);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // An "empty" copy has zero bytes; a "cut short" copy holds the first 4096 bytes of the
        // installed file.
        QVERIFY(copy.write(left == "empty" ? QByteArray() : installed.left(4096)) >= 0);
    }
    const QByteArray before = contentsOf(places.userCopy);
    QVERIFY(before.size() < installed.size());

    QVERIFY(PrepareUserCopy(places));

    // A copy made again equals the installed file byte for byte. A kept copy is left untouched.
    QCOMPARE(contentsOf(places.userCopy), madeAgain ? installed : before);
    // A record appears exactly when the copy was made again.
    QCOMPARE(ReadInstalledRecord(places.userCopy).has_value(), madeAgain);
}

void TestDictionary::installedRowsComeIntoTheUsersCopy_data()
{
    // What the copy last met: "none", "earlier", "newer", or "a folder" in the record's place.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("installed"); // the installed file now: "earlier", "newer" or "broken"
    QTest::addColumn<QString>("refused");   // a keyword the copy refuses to store, if any
    QTest::addColumn<QStringList>("cameIn");
    QTest::addColumn<QString>("recordAfter");
    QTest::addColumn<QString>("problem"); // words the problem holds; empty when there is none

    // Each row names versions of the installed file by word; the test below maps every word to
    // fixed bytes.
    const QString none = "none", earlier = "earlier", newer = "newer", broken = "broken";
    const QStringList newKeywords = {"Zodiac wheel", "The Lovers"}, nothing;
    // With no record, the copy has never met an installed file. The newer file's two extra
    // keywords come in, and the record then names the newer file.
    QTest::newRow("a copy an older version made, and an upgrade since")
        << none << newer << QString() << newKeywords << newer << QString();
    QTest::newRow("a copy an older version made, nothing new since")
        << none << earlier << QString() << nothing << earlier << QString();
    QTest::newRow("unchanged since the copy last met it")
        << earlier << earlier << QString() << nothing << earlier << QString();
    QTest::newRow("upgraded since the copy last met it")
        << earlier << newer << QString() << newKeywords << newer << QString();
    // "<installed>" in the expected words stands for the installed file's path, which the test
    // puts in before searching the message.
    QTest::newRow("a broken installed file")
        << earlier << broken << QString() << nothing << earlier
        << QStringLiteral("did not come in; yours are as they were. The file \"<installed>\"");
    // The rows came in; the next start, finding no record, merges again and adds nothing.
    QTest::newRow("a record that cannot be written")
        << QStringLiteral("a folder") << newer << QString() << newKeywords << newer
        << QStringLiteral("2 keywords came in with the installed dictionary. What the installed dictionary is now "
                          "cannot be recorded");
    // The rows before the refused one are not kept either: the merge is one transaction.
    QTest::newRow("a row the copy refuses halfway") << earlier << newer << QStringLiteral("The Lovers") << nothing
                                                    << earlier << QStringLiteral("refused by the copy");
}

// A package upgrade's rows reach the user's copy, the user's own rows stay, and the record says
// what the copy met; a failure leaves both as they were and is said.
void TestDictionary::installedRowsComeIntoTheUsersCopy()
{
    QFETCH(QString, record);
    QFETCH(QString, installed);
    QFETCH(QString, refused);
    QFETCH(QStringList, cameIn);
    QFETCH(QString, recordAfter);
    QFETCH(QString, problem);
    const TempInstallation installation;
    // The newer version is the earlier one plus "Zodiac wheel" and "The Lovers", so any merge that
    // brings rows in adds exactly those two.
    const std::vector<DictionaryRow> earlier = rowsWithKeys({"The Fool", "The Magician"});
    const std::vector<DictionaryRow> newer = rowsWithKeys({"The Fool", "The Magician", "Zodiac wheel", "The Lovers"});
    // Each file is written once: a file written again has another salt, so other bytes.
    QMap<QString, QByteArray> installedFile = {{"broken", "not a dictionary"}};
    installation.writeInstalled(earlier);
    installedFile["earlier"] = contentsOf(installation.installedPath());
    installation.writeInstalled(newer);
    installedFile["newer"] = contentsOf(installation.installedPath());
    // The copy as File Update left it: the earlier installed rows and one of the user's own.
    std::vector<DictionaryRow> copy = earlier;
    // One row of the user's own, which must survive every merge.
    copy.push_back({"Users own", "https://example.org/users-own", UpdateMarker});
    installation.writeUserCopy(copy);
    // A BEFORE INSERT trigger aborts with "refused by the copy" when the named key is inserted,
    // and the row's problem column expects those words.
    if (!refused.isEmpty()) {
        std::unique_ptr<Connection> writer;
        QVERIFY(OpenConnection(writer, installation.userCopyPath()));
        const QByteArray trigger = "CREATE TRIGGER refuse BEFORE INSERT ON tarot WHEN NEW.Key = '" + refused.toUtf8() +
                                   "' BEGIN SELECT RAISE(ABORT, 'refused by the copy'); END;";
        QCOMPARE(sqlite3_exec(writer->handle(), trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A folder at the record's path means the record cannot be written as a file.
    if (record == "a folder")
        QVERIFY(QDir().mkpath(InstalledRecordPath(installation.userCopyPath())));
    else if (record != "none")
        QVERIFY(WriteInstalledRecord(installation.userCopyPath(), StampOf(installedFile[record])));
    QFile installedNow(installation.installedPath());
    // Truncate makes sure the short "broken" bytes leave nothing of the earlier file behind them.
    QVERIFY(installedNow.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(installedNow.write(installedFile[installed]), installedFile[installed].size());
    installedNow.close();
    const QString recordPath = InstalledRecordPath(installation.userCopyPath());
    // The record is read before the merge, so a failing row can prove it was left byte for byte.
    const QByteArray recordBefore = contentsOf(recordPath);

    // The merge finds its files through CurrentDictionaryPlaces(), so the installation fixture's
    // paths are the ones compared below.
    const InstalledRowsOutcome outcome = BringInInstalledRows(CurrentDictionaryPlaces());

    QCOMPARE(outcome.added, int(cameIn.size()));
    // The expected table is the earlier copy, including the user's own row, followed by the rows
    // that came in, in the newer file's order.
    for (const DictionaryRow& row : newer) {
        if (cameIn.contains(*row.Key))
            copy.push_back(row);
    }
    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(installation.userCopyPath(), rows));
    // The whole table is compared in order, so rows of the user's own that were lost or moved fail
    // here.
    QVERIFY(rows == copy);
    // On success there is no problem, and the record names the version the row expects.
    if (problem.isEmpty()) {
        QCOMPARE(outcome.problem, QString());
        QVERIFY(ReadInstalledRecord(installation.userCopyPath()) == StampOf(installedFile[recordAfter]));
    } else {
        const QString words = QString(problem).replace("<installed>", installation.installedPath());
        QVERIFY2(InstalledRowsNews(outcome).contains(words), qPrintable(InstalledRowsNews(outcome)));
        QCOMPARE(contentsOf(recordPath), recordBefore);
    }
}

void TestDictionary::placesFollowTheProgramAndXdgFolders()
{
    const QTemporaryDir root;
    // Both variables are kept, so they can be put back before the comparisons below.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME"), dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", root.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (root.filePath("a") + ':' + root.filePath("b")).toLocal8Bit());
    // The lambda limits the fake program folder to the one call, so it is gone before the
    // variables are restored.
    const DictionaryPlaces places = [&] {
        FakeApplicationDirectory directory(root.filePath("prefix/bin"));
        return CurrentDictionaryPlaces();
    }();
    // Restored before any QCOMPARE, because a failing QCOMPARE returns and would otherwise leave
    // the environment changed for later tests.
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);

    QCOMPARE(places.besideProgram, root.filePath("prefix/bin/tarot.dll"));
    // Compared after QDir::cleanPath, so a spelling such as prefix/bin/../share still matches the
    // folder beside bin.
    QCOMPARE(QDir::cleanPath(places.installed.value(0)), root.filePath("prefix/share/cardivex/tarot.dll"));
    // After the program's own share folder come the XDG_DATA_DIRS folders, in the order the
    // variable lists them: a, then b.
    QCOMPARE(places.installed.mid(1),
             QStringList({root.filePath("a/cardivex/tarot.dll"), root.filePath("b/cardivex/tarot.dll")}));
    QCOMPARE(places.userCopy, root.filePath("home/cardivex/tarot.dll"));
}

void TestDictionary::walksRowsInTableOrder()
{
    TempAppDir dir;
    // A repeated key and a non-ASCII key, so the walk proves that order, duplicates and UTF-8 text
    // come back as written.
    const std::vector<DictionaryRow> rows = {
        {"The Tower", "https://example.org/tower", "astro"},
        {"Ace of Cups", "https://example.org/ace", QString()},
        {"Königrufen", "https://example.org/k%C3%B6nig", QString()},
        {"The Tower", "https://example.org/tower-2", QString()},
    };
    dir.writeDictionary(rows);

    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    Recordset& rs = *dictionary.rows;
    QCOMPARE(rs.RecordCount(), qsizetype(rows.size()));
    rs.MoveFirst();
    for (const DictionaryRow& expected : rows) {
        QCOMPARE(rs.field("Key"), expected.Key);
        QCOMPARE(rs.field("link"), expected.Link); // column names ignore letter case
        rs.MoveNext();
    }
    // Past the last row, a field reads as no value at all.
    QCOMPARE(rs.field("Key"), std::nullopt); // past the last row
}

void TestDictionary::tellsAbsentFromEmpty()
{
    TempAppDir dir;
    dir.writeDictionary({{QString(""), std::nullopt, std::nullopt}});
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    dictionary.rows->MoveFirst();
    // An empty key reads as a present, empty string, while a NULL link reads as no value.
    QCOMPARE(dictionary.rows->field("Key"), std::optional<QString>(QString()));
    QCOMPARE(dictionary.rows->field("Link"), std::nullopt);
    // An unknown column also reads as no value, so hasColumn is what tells it apart from a NULL.
    QCOMPARE(dictionary.rows->field("NoSuchColumn"), std::nullopt);
    QVERIFY(!dictionary.rows->hasColumn("NoSuchColumn"));
}

void TestDictionary::emptyTableHasNoRows()
{
    TempAppDir dir;
    dir.writeDictionary({});
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    QCOMPARE(dictionary.rows->RecordCount(), 0);
}

void TestDictionary::opensPathsWithSpacesAndSemicolons()
{
    TempAppDir dir;
    // A folder name holding both ';' and a space.
    const QString folder = dir.filePath(QStringLiteral("my dict;v2"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/tarot.dll");
    QVERIFY(CreateDictionaryFile(path, rowsWithKeys({"Strength"})));
    // A decoy where a parser that stopped at ';' would look.
    dir.writeDictionary(rowsWithKeys({"Decoy"}));

    std::vector<DictionaryRow> read;
    QVERIFY(ReadDictionaryFile(path, read));
    QCOMPARE(read.size(), size_t(1));
    QCOMPARE(read[0].Key, QStringLiteral("Strength"));
}

// 40000 rows go past 32767, the largest signed 16-bit count, so both RecordCount and walking must
// use wider integers.
void TestDictionary::countsBeyondSixteenBits()
{
    TempAppDir dir;
    QStringList keys;
    for (int i = 0; i < 40000; ++i)
        keys << QStringLiteral("Keyword %1").arg(i);
    dir.writeDictionary(rowsWithKeys(keys));

    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    QCOMPARE(dictionary.rows->RecordCount(), 40000);
    dictionary.rows->MoveFirst();
    // Starting at row 0, 39999 steps reach the last row, "Keyword 39999".
    for (int i = 0; i < 39999; ++i)
        dictionary.rows->MoveNext();
    QCOMPARE(dictionary.rows->field("Key"), QStringLiteral("Keyword 39999"));
}

void TestDictionary::refusesUnreadableFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedWords");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("directory") << "directory"
                               << "is not a file";
    QTest::newRow("zero bytes") << "empty"
                                << "holds no table";
    QTest::newRow("text file") << "text"
                               << "damaged";
    QTest::newRow("damaged database") << "damaged"
                                      << "damaged";
    // A wrong password and an unencrypted file both read as "damaged", like real damage.
    QTest::newRow("wrong password") << "wrong password"
                                    << "damaged";
    QTest::newRow("plain SQLite file") << "plain"
                                       << "damaged";
    // A readable file whose table has another name must name the table it lacks.
    QTest::newRow("no table tarot") << "no table"
                                    << "holds no table \"tarot\"";
}

// False when the file could not be made.
[[nodiscard]] static bool makeFile(const QString& kind, const QString& path)
{
    QFile file(path);
    // A missing file needs nothing made, so the step succeeds.
    if (kind == "missing")
        return true;
    if (kind == "directory")
        return QDir().mkpath(path);
    if (kind == "empty")
        return file.open(QIODevice::WriteOnly);
    if (kind == "text")
        return file.open(QIODevice::WriteOnly) && file.write("Key,Link\nThe Fool,https://example.org/fool\n") > 0;
    // A valid file is written first, then 2000 'x' bytes are written over it from offset 20.
    if (kind == "damaged")
        return CreateDictionaryFile(path, rowsWithKeys({"The Fool", "The Magician"})).ok() &&
               file.open(QIODevice::ReadWrite) && file.seek(20) && file.write(QByteArray(2000, 'x')) == 2000;
    // The other kinds differ from the default layout only in password or table name. An unknown
    // kind returns false, so a mistyped data row fails.
    FileLayout layout;
    if (kind == "wrong password")
        layout.password = QStringLiteral("not-the-password");
    else if (kind == "plain")
        layout.password.clear();
    else if (kind == "no table")
        layout.table = QStringLiteral("other");
    else
        return false;
    return CreateDictionaryFile(path, rowsWithKeys({"The Fool"}), layout).ok();
}

void TestDictionary::refusesUnreadableFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedWords);
    // The file beside a program of the test's own: never the user's copy, whatever is installed.
    const TempAppDir dir;
    const QString path = dir.dictionaryPath();
    QVERIFY(makeFile(kind, path));
    // The file's bytes before the open, so the test can prove a failed open never rewrote it.
    const QByteArray before = QFileInfo(path).isFile() ? [&path] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    Dictionary dictionary;
    const Status opened = OpenDictionary(dictionary, path);
    QVERIFY(!opened);
    QVERIFY2(opened.error().contains(expectedWords), qPrintable(opened.error()));
    // Every refusal must name the file, so the user knows which one failed.
    QVERIFY2(opened.error().contains(path), "the message names the file");

    if (kind == "missing") {
        // A failed open of a missing path must not leave an empty database behind.
        QVERIFY2(!QFileInfo::exists(path), "a missing file is never created");
    } else if (kind != "directory") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

void TestDictionary::reportsLockedFile()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    std::unique_ptr<Connection> writer;
    QVERIFY(OpenConnection(writer, DataFilePath()));
    // A second connection holds an exclusive lock, so OpenDictionary meets a file in use. The lock
    // is released by the rollback at the end.
    QCOMPARE(sqlite3_exec(writer->handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    Dictionary dictionary;
    const Status opened = OpenDictionary(dictionary, DataFilePath());
    QVERIFY(!opened);
    QVERIFY2(opened.error().contains("in use"), qPrintable(opened.error()));
    writer->RollbackTrans();
}

void TestDictionary::addedRowJoinsRecordsetAndFile()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    Recordset& rs = *dictionary.rows;
    // The fields are set in a different order from the table's columns. Update then writes the row
    // to the file.
    rs.AddNew();
    rs.setField("Names", QStringLiteral("astro"));
    rs.setField("Key", QStringLiteral("The Star"));
    rs.setField("Link", QStringLiteral("https://example.org/star"));
    QVERIFY(rs.Update());
    QCOMPARE(rs.RecordCount(), 2);
    rs.MoveFirst();
    rs.MoveNext();
    // The new row follows the existing one, both in the recordset and in the file.
    QCOMPARE(rs.field("Key"), QStringLiteral("The Star"));

    // The file holds both rows in order, the new one with its Names value. The first row is as
    // rowsWithKeys made it.
    const std::vector<DictionaryRow> expected = {
        {"The Fool", "https://example.org/0", QString()},
        {"The Star", "https://example.org/star", "astro"},
    };
    QVERIFY(dir.readDictionary() == expected);
}

void TestDictionary::rolledBackChangesLeaveFileAsItWas()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    const std::vector<DictionaryRow> before = dir.readDictionary();
    {
        Dictionary dictionary;
        QVERIFY(OpenDictionary(dictionary, DataFilePath()));
        QVERIFY(dictionary.connection->BeginTrans());
        dictionary.rows->AddNew();
        dictionary.rows->setField("Key", QStringLiteral("The Star"));
        QVERIFY(dictionary.rows->Update());
        // Rolling back drops the row that Update wrote inside the transaction.
        dictionary.connection->RollbackTrans();
    }
    QVERIFY(dir.readDictionary() == before);
}

void TestDictionary::readOnlyConnectionRefusesWrites()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath(), OpenMode::ReadOnly));
    dictionary.rows->AddNew();
    dictionary.rows->setField("Key", QStringLiteral("The Star"));
    // A read-only open lets AddNew and setField through, but Update fails and the file keeps its
    // one row.
    QVERIFY(!dictionary.rows->Update());
    QCOMPARE(dir.readDictionary().size(), size_t(1));
}

// Every reader opens the file afresh; the costly key derivation is paid once per file (per salt),
// whoever opens it and on whichever thread.
void TestDictionary::derivesEachFilesKeyOnce()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool", "The Star"}));
    // A second file, written separately, has a salt of its own and so a key of its own.
    const QString update = dir.filePath(QStringLiteral("update.mdb"));
    QVERIFY(CreateDictionaryFile(update, {{"The Sun", "s", UpdateMarker}}));
    const int before = DerivedKeyCount();

    // The read-ahead, the index and three fresh opens of the same file must all share one
    // derivation.
    KeywordIndexCache::ReadAhead(DataFilePath());
    KeywordIndexCache index;
    std::shared_ptr<const KeywordIndex> keywords;
    QVERIFY(index.Current(DataFilePath(), keywords));
    for (int open = 0; open < 3; ++open) {
        Dictionary dictionary;
        QVERIFY(OpenDictionary(dictionary, DataFilePath(), OpenMode::ReadOnly));
    }
    QCOMPARE(DerivedKeyCount(), before + 1);

    // The merge reads the update file, which costs its one derivation. The main file's key is
    // already known, and the later CheckDictionary of the update file costs nothing more.
    QCOMPARE(MergeUpdateFile(update, DataFilePath()).added, 1);
    QVERIFY(CheckDictionary(update));
    QCOMPARE(DerivedKeyCount(), before + 2);
}

namespace {

// SQLCipher's x'…' form uses the hex bytes as the key itself, with no derivation from a password.
QByteArray rawKeyPragma(const QByteArray& key) { return "PRAGMA key = \"x'" + key.toHex() + "'\";"; }
// The password form, from which SQLCipher derives the key itself, as an older run would have.
QByteArray passwordPragma() { return "PRAGMA key = '" + DictionaryPassword.toUtf8() + "';"; }

// Runs `sql` on the file under `keyPragma` through SQLite alone, so that the program neither
// derives nor keeps a key for it.
bool runUnder(const QString& path, const QByteArray& keyPragma, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    // The && chain stops at the first step that fails, so SQL never runs on a file that did not
    // open or take the key.
    const bool ran =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, keyPragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // sqlite3_open_v2 can leave a handle even when it fails, so the handle is closed whatever
    // happened; closing a null handle does nothing.
    sqlite3_close_v2(db);
    return ran;
}

bool opensUnder(const QString& path, const QByteArray& key)
{
    // Reading sqlite_master fails under a wrong key, so success means the key opens the file.
    return runUnder(path, rawKeyPragma(key), "SELECT count(*) FROM sqlite_master;");
}

QList<StoredKey> otherKeys(int count)
{
    QList<StoredKey> keys;
    for (int i = 0; i < count; ++i)
        keys.append({QByteArray(DerivedKeyIdSize, char('a' + i)), QByteArray(DerivedKeySize, 'o')});
    return keys;
}

// A dictionary this run never opened, so no key of it is in memory, and a store folder of the
// test's own.
class KeyStoreFixture {
public:
    // Members are built in the order they are declared, so m_cache exists before m_folder uses its
    // path.
    KeyStoreFixture() : m_folder(m_cache.filePath(QStringLiteral("cardivex")))
    {
        m_dir.writeDictionary(rowsWithKeys({"The Fool"}));
    }
    QString dictionary() const { return DataFilePath(); }
    QString folder() const { return m_cache.filePath(QStringLiteral("cardivex")); }
    QString store() const { return m_cache.filePath(QStringLiteral("cardivex/keys")); }
    // The id comes from the password and the file's first 16 bytes, where SQLCipher keeps its
    // salt.
    QByteArray id() const { return DerivedKeyId(DictionaryPassword, contentsOf(dictionary()).left(16)); }

    // The store as an earlier run left it, or any bytes in its place.
    bool writeStore(const QByteArray& bytes) const
    {
        QFile file(store());
        // The folder is made first; a short write counts as failure.
        return QDir().mkpath(folder()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool writeStore(const QList<StoredKey>& keys) const { return writeStore(SerializeStoredKeys(keys)); }

private:
    TempAppDir m_dir;
    QTemporaryDir m_cache;
    FakeDerivedKeyFolder m_folder;
};

// A key no derivation from the password gives: the file is rekeyed to it, so only the store can
// open it.
const QByteArray ChosenKey(DerivedKeySize, 'c');

bool prepareStore(const QString& store, const KeyStoreFixture& fixture)
{
    // A wrong key carries the file's own id, so it is found but fails to open the file.
    const StoredKey wrongKey{fixture.id(), QByteArray(DerivedKeySize, 'w')};
    // The file is rekeyed to ChosenKey and that key is stored. A derived key would no longer open
    // the file, so the open succeeds only by reading the store.
    if (store == "right key")
        return runUnder(fixture.dictionary(), passwordPragma(), "PRAGMA rekey = \"x'" + ChosenKey.toHex() + "'\";") &&
               fixture.writeStore({{fixture.id(), ChosenKey}});
    if (store == "wrong key")
        return fixture.writeStore({wrongKey});
    // One byte short of a complete store.
    if (store == "truncated")
        return fixture.writeStore(SerializeStoredKeys({wrongKey}).chopped(1));
    // One record more than MostStoredKeys, which the store is never meant to hold.
    if (store == "more records than it keeps")
        return fixture.writeStore(otherKeys(MostStoredKeys + 1));
    if (store == "garbage")
        return fixture.writeStore(QByteArray("not a store of keys\n"));
    // Exactly MostStoredKeys other records, so storing this file's key must push one out.
    if (store == "full")
        return fixture.writeStore(otherKeys(MostStoredKeys));
    if (store == "read-only folder")
        return QDir().mkpath(fixture.folder()) &&
               QFile::setPermissions(fixture.folder(), QFile::ReadOwner | QFile::ExeOwner);
    if (store == "file where the folder is") {
        // A plain file where the store's folder should be.
        QFile blocker(fixture.folder());
        return blocker.open(QIODevice::WriteOnly);
    }
    // "none" leaves nothing in place; any other unknown name fails.
    return store == "none";
}

} // namespace

void TestDictionary::keepsDerivedKeysBetweenRuns_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("derives");
    QTest::addColumn<bool>("kept");      // the store holds the file's key first afterwards
    QTest::addColumn<int>("othersKept"); // the keys of other files stored before, still behind it

    QTest::newRow("no store: derived and kept") << "none" << true << true << 0;
    QTest::newRow("the file's key stored: read, not derived") << "right key" << false << true << 0;
    QTest::newRow("a wrong key stored: derived, and replaces it") << "wrong key" << true << true << 0;
    QTest::newRow("truncated store: rewritten") << "truncated" << true << true << 0;
    QTest::newRow("store too long: rewritten") << "more records than it keeps" << true << true << 0;
    QTest::newRow("garbage store: rewritten") << "garbage" << true << true << 0;
    // The new key goes first, then every earlier record but the last, so the count stays at
    // MostStoredKeys.
    QTest::newRow("full store: the oldest key goes") << "full" << true << true << int(MostStoredKeys - 1);
    QTest::newRow("read-only folder: nothing kept, nothing said") << "read-only folder" << true << false << 0;
    QTest::newRow("a file where the folder goes: nothing kept, nothing said")
        << "file where the folder is" << true << false << 0;
}

// A key derived on this machine is stored and read back by every later run; a store that is
// missing, damaged or cannot be written, or holds a key that does not open the file, costs a
// derivation and never an open.
void TestDictionary::keepsDerivedKeysBetweenRuns()
{
    QFETCH(QString, store);
    QFETCH(bool, derives);
    QFETCH(bool, kept);
    QFETCH(int, othersKept);
    // root ignores permission bits, so the store would be written and the row would not hold.
    if (store == "read-only folder" && geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    const KeyStoreFixture fixture;
    QVERIFY(prepareStore(store, fixture));
    // A store that does not parse counts as holding nothing. The file's own id is removed, so only
    // other files' keys remain to compare.
    QList<StoredKey> othersBefore = ParseStoredKeys(contentsOf(fixture.store())).value_or(QList<StoredKey>());
    othersBefore.removeIf([&](const StoredKey& key) { return key.id == fixture.id(); });
    const int derivedBefore = DerivedKeyCount();

    Dictionary dictionary;
    const Status opened = OpenDictionary(dictionary, fixture.dictionary(), OpenMode::ReadOnly);
    QVERIFY2(opened, qPrintable(opened.error()));
    // One derivation exactly when the row expects it. A store with the right key must cost none.
    QCOMPARE(DerivedKeyCount(), derivedBefore + (derives ? 1 : 0));
    // Rows where nothing can be kept stop here; the open itself must still have succeeded.
    if (!kept)
        return;
    const std::optional<QList<StoredKey>> after = ParseStoredKeys(contentsOf(fixture.store()));
    QVERIFY2(after && !after->isEmpty(), "the store holds keys");
    QCOMPARE(after->first().id, fixture.id());
    QVERIFY2(opensUnder(fixture.dictionary(), after->first().key), "the key stored opens the file");
    // The others keep their order behind the new key. With a full store, the last of them, the
    // oldest, is the one that goes.
    QCOMPARE(after->mid(1), othersBefore.first(othersKept));
}

// The keys open the user's dictionaries: every folder the store makes and the store itself are
// the user's alone, even under a umask that lets others read.
void TestDictionary::keptKeysAreTheUsersAlone()
{
    const QTemporaryDir cache;
    // Neither made nor made/cardivex exists yet, so the program makes both.
    const FakeDerivedKeyFolder folder(cache.filePath(QStringLiteral("made/cardivex")));
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    // Umask 022 would leave new folders and files readable by others. It is restored straight
    // after the open, before any check can return.
    const mode_t umaskBefore = ::umask(022);
    Dictionary dictionary;
    const Status opened = OpenDictionary(dictionary, DataFilePath());
    ::umask(umaskBefore);
    QVERIFY(opened);

    // The permission bits, or -1 when the path cannot be read.
    const auto modeOf = [&](const char* name) {
        struct stat info {};
        return ::stat(QFile::encodeName(cache.filePath(QString::fromLatin1(name))).constData(), &info) == 0
                   ? int(info.st_mode & 07777)
                   : -1;
    };
    QCOMPARE(modeOf("made"), 0700);
    QCOMPARE(modeOf("made/cardivex"), 0700);
    QCOMPARE(modeOf("made/cardivex/keys"), 0600);
    // Hidden files are listed too, so a leftover temporary file of any name fails.
    QCOMPARE(QDir(cache.filePath(QStringLiteral("made/cardivex"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("keys")}); // no temporary file left behind
}

void TestDictionary::keptKeysFollowXdgCacheHome_data()
{
    QTest::addColumn<QByteArray>("cacheHome"); // empty: unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("folder");
    QTest::newRow("XDG_CACHE_HOME") << QByteArray("/x/cache") << QByteArray("/home/u") << "/x/cache/cardivex";
    QTest::newRow("unset: the home's .cache") << QByteArray() << QByteArray("/home/u") << "/home/u/.cache/cardivex";
    // A relative XDG_CACHE_HOME is ignored, and the home's .cache is used as if it were unset.
    QTest::newRow("relative: ignored") << QByteArray("cache") << QByteArray("/home/u") << "/home/u/.cache/cardivex";
    // With neither variable set there is no folder, and the key store is not used.
    QTest::newRow("no home either: no store") << QByteArray() << QByteArray() << "";
}

void TestDictionary::keptKeysFollowXdgCacheHome()
{
    QFETCH(QByteArray, cacheHome);
    QFETCH(QByteArray, home);
    const QByteArray cacheHomeBefore = qgetenv("XDG_CACHE_HOME"), homeBefore = qgetenv("HOME");
    // An empty value means unset, so an unset variable is restored as unset.
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_CACHE_HOME", cacheHome);
    set("HOME", home);
    // DerivedKeyFolder is read while a FakeDerivedKeyFolder built from an empty string is alive.
    // The lambda ends its life before the variables are restored.
    const QString folder = [] {
        const FakeDerivedKeyFolder real{QString()};
        return DerivedKeyFolder();
    }();
    set("XDG_CACHE_HOME", cacheHomeBefore);
    set("HOME", homeBefore);
    QTEST(folder, "folder");
}

// What the program reads, merges and writes stays encrypted: no keyword or link of either file
// shows in any file left in the folder.
void TestDictionary::keepsNoPlaintextOnDisk()
{
    TempAppDir dir;
    // Both files' keywords and links share the letters "nmistakable". Leaving out the first letter
    // matches "Unmistakable" and "unmistakable" alike.
    dir.writeDictionary({{"Unmistakable Fool", "https://example.org/unmistakable-fool", {}}});
    const QString update = dir.filePath(QStringLiteral("update.mdb"));
    QVERIFY(CreateDictionaryFile(update, {{"Unmistakable Sun", "https://example.org/unmistakable-sun", UpdateMarker}}));
    QCOMPARE(MergeUpdateFile(update, DataFilePath()).added, 1);
    KeywordIndexCache index;
    std::shared_ptr<const KeywordIndex> keywords;
    // The merged file is read through the index as well, so reading leaves its traces among the
    // files checked below.
    QVERIFY(index.Current(DataFilePath(), keywords));
    // One row of the main file plus the one the merge added.
    QCOMPARE(keywords->size(), 2);

    const QDir folder(QFileInfo(DataFilePath()).path());
    // Hidden and system entries are listed too, so journals and temporary files are searched as
    // well.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QVERIFY(files.contains(QStringLiteral("tarot.dll")));
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("nmistakable"), qPrintable(name + " holds a keyword or link in plain text"));
    }
}

CARDIVEX_CORE_TEST_MAIN(TestDictionary)
#include "test_dictionary.moc"
