#include "core/dictionary/Connection.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/platform/runtime.h"
#include "core/update/DictionaryMerge.h"
#include "support/Fixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    void parsesConnectionString_data();
    void parsesConnectionString();
    void dataFilePathJoinsDirectoryAndName();
    void choosesWhereTheDictionaryLives_data();
    void choosesWhereTheDictionaryLives();
    void userCopyThatCannotBeWrittenIsReported();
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
    QTest::newRow("path with ; and spaces") << "UID=;PWD=pw;DBQ=/my dir;x/ta rot.dll"
                                            << "pw"
                                            << "/my dir;x/ta rot.dll";
    QTest::newRow("path holding PWD=") << "PWD=pw;DBQ=/x/PWD=y"
                                       << "pw"
                                       << "/x/PWD=y";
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
    QCOMPARE(DataFilePathIn(QStringLiteral("/")), QStringLiteral("//tarot.dll"));
}

namespace {

// A program folder, an installed share folder and a user's data folder under one temporary root.
struct PlacesFixture {
    QTemporaryDir root;
    DictionaryPlaces places;

    PlacesFixture()
    {
        places.besideProgram = root.filePath("bin/tarot.dll");
        places.installed = {root.filePath("usr/share/cardivex/tarot.dll"),
                            root.filePath("opt/share/cardivex/tarot.dll")};
        places.userCopy = root.filePath("home/.local/share/cardivex/tarot.dll");
    }
    // Writes a dictionary holding one keyword at `path`.
    bool write(const QString& path, const QString& keyword) const
    {
        return QDir().mkpath(QFileInfo(path).path()) && CreateDictionaryFile(path, rowsWithKeys({keyword})).ok();
    }
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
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
    QTest::newRow("nothing: start-up finds it missing") << false << -1 << false << "beside"
                                                        << "";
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
    QVERIFY(!beside || fixture.write(places.besideProgram, "Beside"));
    QVERIFY(installedAt < 0 || fixture.write(places.installed[installedAt], "Installed"));
    QVERIFY(!userCopy || fixture.write(places.userCopy, "Users own"));
    const QByteArray installedBefore = installedAt < 0 ? QByteArray() : contentsOf(places.installed[installedAt]);

    QCOMPARE(ChooseDataFile(places), chosen == "beside" ? places.besideProgram : places.userCopy);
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
}

void TestDictionary::userCopyThatCannotBeWrittenIsReported()
{
    const PlacesFixture fixture;
    QVERIFY(fixture.write(fixture.places.installed[0], "Installed"));
    // A file where the user's data folder should be keeps the copy from being made.
    QVERIFY(QDir().mkpath(fixture.root.filePath("home/.local/share")));
    QFile blocker(fixture.root.filePath("home/.local/share/cardivex"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Status prepared = PrepareUserCopy(fixture.places);
    QVERIFY(!prepared);
    QVERIFY(prepared.error().contains(fixture.places.userCopy));
}

void TestDictionary::placesFollowTheProgramAndXdgFolders()
{
    const QTemporaryDir root;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME"), dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", root.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (root.filePath("a") + ':' + root.filePath("b")).toLocal8Bit());
    const DictionaryPlaces places = [&] {
        FakeApplicationDirectory directory(root.filePath("prefix/bin"));
        return CurrentDictionaryPlaces();
    }();
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);

    QCOMPARE(places.besideProgram, root.filePath("prefix/bin/tarot.dll"));
    QCOMPARE(QDir::cleanPath(places.installed.value(0)), root.filePath("prefix/share/cardivex/tarot.dll"));
    QCOMPARE(places.installed.mid(1),
             QStringList({root.filePath("a/cardivex/tarot.dll"), root.filePath("b/cardivex/tarot.dll")}));
    QCOMPARE(places.userCopy, root.filePath("home/cardivex/tarot.dll"));
}

void TestDictionary::walksRowsInTableOrder()
{
    TempAppDir dir;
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
    QCOMPARE(rs.field("Key"), std::nullopt); // past the last row
}

void TestDictionary::tellsAbsentFromEmpty()
{
    TempAppDir dir;
    dir.writeDictionary({{QString(""), std::nullopt, std::nullopt}});
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, DataFilePath()));
    dictionary.rows->MoveFirst();
    QCOMPARE(dictionary.rows->field("Key"), std::optional<QString>(QString()));
    QCOMPARE(dictionary.rows->field("Link"), std::nullopt);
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
    QTest::newRow("wrong password") << "wrong password"
                                    << "damaged";
    QTest::newRow("plain SQLite file") << "plain"
                                       << "damaged";
    QTest::newRow("no table tarot") << "no table"
                                    << "holds no table \"tarot\"";
}

static void makeFile(const QString& kind, const QString& path)
{
    QFile file(path);
    if (kind == "directory") {
        QDir().mkpath(path);
    } else if (kind == "empty" || kind == "text") {
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "text")
            file.write("Key,Link\nThe Fool,https://example.org/fool\n");
    } else if (kind == "damaged") {
        QVERIFY(CreateDictionaryFile(path, rowsWithKeys({"The Fool", "The Magician"})));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(20);
        file.write(QByteArray(2000, 'x'));
    } else if (kind == "wrong password") {
        FileLayout layout;
        layout.password = QStringLiteral("not-the-password");
        QVERIFY(CreateDictionaryFile(path, rowsWithKeys({"The Fool"}), layout));
    } else if (kind == "plain") {
        FileLayout layout;
        layout.password.clear();
        QVERIFY(CreateDictionaryFile(path, rowsWithKeys({"The Fool"}), layout));
    } else if (kind == "no table") {
        FileLayout layout;
        layout.table = QStringLiteral("other");
        QVERIFY(CreateDictionaryFile(path, rowsWithKeys({"The Fool"}), layout));
    }
}

void TestDictionary::refusesUnreadableFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedWords);
    TempAppDir dir;
    makeFile(kind, DataFilePath());
    const QByteArray before = QFileInfo(DataFilePath()).isFile() ? [] {
        QFile f(DataFilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    Dictionary dictionary;
    const Status opened = OpenDictionary(dictionary, DataFilePath());
    QVERIFY(!opened);
    QVERIFY2(opened.error().contains(expectedWords), qPrintable(opened.error()));
    QVERIFY2(opened.error().contains(DataFilePath()), "the message names the file");

    if (kind == "missing") {
        QVERIFY2(!QFileInfo::exists(DataFilePath()), "a missing file is never created");
    } else if (kind != "directory") {
        QFile f(DataFilePath());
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
    rs.AddNew();
    rs.setField("Names", QStringLiteral("astro"));
    rs.setField("Key", QStringLiteral("The Star"));
    rs.setField("Link", QStringLiteral("https://example.org/star"));
    QVERIFY(rs.Update());
    QCOMPARE(rs.RecordCount(), 2);
    rs.MoveFirst();
    rs.MoveNext();
    QCOMPARE(rs.field("Key"), QStringLiteral("The Star"));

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
    QVERIFY(!dictionary.rows->Update());
    QCOMPARE(dir.readDictionary().size(), size_t(1));
}

// Every reader opens the file afresh; the costly key derivation is paid once per file (per salt),
// whoever opens it and on whichever thread.
void TestDictionary::derivesEachFilesKeyOnce()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool", "The Star"}));
    const QString update = dir.filePath(QStringLiteral("update.mdb"));
    QVERIFY(CreateDictionaryFile(update, {{"The Sun", "s", UpdateMarker}}));
    const int before = DerivedKeyCount();

    KeywordIndexCache::ReadAhead(DataFilePath());
    KeywordIndexCache index;
    std::shared_ptr<const KeywordIndex> keywords;
    QVERIFY(index.Current(DataFilePath(), keywords));
    for (int open = 0; open < 3; ++open) {
        Dictionary dictionary;
        QVERIFY(OpenDictionary(dictionary, DataFilePath(), OpenMode::ReadOnly));
    }
    QCOMPARE(DerivedKeyCount(), before + 1);

    QCOMPARE(MergeUpdateFile(update, DataFilePath()).added, 1);
    QVERIFY(CheckDictionary(update));
    QCOMPARE(DerivedKeyCount(), before + 2);
}

// What the program reads, merges and writes stays encrypted: no keyword or link of either file
// shows in any file left in the folder.
void TestDictionary::keepsNoPlaintextOnDisk()
{
    TempAppDir dir;
    dir.writeDictionary({{"Unmistakable Fool", "https://example.org/unmistakable-fool", {}}});
    const QString update = dir.filePath(QStringLiteral("update.mdb"));
    QVERIFY(CreateDictionaryFile(update, {{"Unmistakable Sun", "https://example.org/unmistakable-sun", UpdateMarker}}));
    QCOMPARE(MergeUpdateFile(update, DataFilePath()).added, 1);
    KeywordIndexCache index;
    std::shared_ptr<const KeywordIndex> keywords;
    QVERIFY(index.Current(DataFilePath(), keywords));
    QCOMPARE(keywords->size(), 2);

    const QDir folder(QFileInfo(DataFilePath()).path());
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QVERIFY(files.contains(QStringLiteral("tarot.dll")));
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("nmistakable"), qPrintable(name + " holds a keyword or link in plain text"));
    }
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
