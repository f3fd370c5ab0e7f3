#include "dictionary/DictionaryFile.h"
#include "dictionary/modDB.h"
#include "platform/runtime.h"
#include "support/Fixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    void parsesConnectionString_data();
    void parsesConnectionString();
    void dataFilePathJoinsDirectoryAndName();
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
    runtime::setApplicationDirectory(QStringLiteral("/opt/cardivex"));
    QCOMPARE(DataFilePath(), QStringLiteral("/opt/cardivex/tarot.dll"));
    runtime::setApplicationDirectory(QStringLiteral("/"));
    QCOMPARE(DataFilePath(), QStringLiteral("//tarot.dll"));
    runtime::setApplicationDirectory(QString());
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

QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
