// Reading Access files: the committed fixtures, files made here by the test writer, damaged
// files, and the child process through which File ▸ Update reads them.

#include "AccessFixtures.h"
#include "AccessWriter.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include "core/access/AccessFile.h"
#include "core/dictionary/modDB.h"
#include "core/update/AccessImport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Values = std::vector<std::vector<access_writer::Value>>;
// Registered so that they can be QtTest data columns; Values holds rows of Key, Link and Names
// both for expected results and for the test writer's input.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(access_writer::Jet)
Q_DECLARE_METATYPE(AccessPassword)

namespace {

const QString FixtureFolder = QStringLiteral(ACCESS_FIXTURES);

// ACCESS_FIXTURES is a build-time path to the folder of committed .mdb files.
QString fixture(const QString& name) { return FixtureFolder + QLatin1Char('/') + name; }

// One row as "Key|Link|Names", <null> for a NULL, so a failed comparison shows the row.
QStringList describe(const std::vector<DictionaryRow>& rows)
{
    // NULL prints as <null>, so a NULL and an empty string differ in a failure message.
    const auto text = [](const Recordset::Value& value) { return value.value_or(QStringLiteral("<null>")); };
    QStringList lines;
    for (const DictionaryRow& row : rows)
        lines << text(row.Key) + '|' + text(row.Link) + '|' + text(row.Names);
    return lines;
}

QStringList describe(const Values& rows)
{
    std::vector<DictionaryRow> dictionary;
    for (const auto& row : rows)
        dictionary.push_back({row[0], row[1], row[2]});
    return describe(dictionary);
}

QByteArray accessFile(const access_writer::Database& database)
{
    QString error;
    const QByteArray bytes = access_writer::Write(database, &error);
    if (bytes.isEmpty())
        qFatal("the test writer refused: %s", qPrintable(error));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False when the file cannot be opened or the write is short.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeScript(const QString& path, const QByteArray& body)
{
    // The script is made executable by its owner so that it can run as the child process.
    return writeFile(path, "#!/bin/sh\n" + body + "\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each test once for every row added by its _data function.
    void readsFixtures_data();
    void readsFixtures();
    void tellsThePasswordFromTheHeader_data();
    void tellsThePasswordFromTheHeader();
    void readsAHundredThousandRows();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void readsAnyTable();
    void readsYesNoAndDates_data();
    void readsYesNoAndDates();
    void writesDatesInIso8601_data();
    void writesDatesInIso8601();
    void childFailuresAreUnreadableFiles_data();
    void childFailuresAreUnreadableFiles();
};

void TestAccess::readsFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Values>("rows");   // when it reads
    QTest::addColumn<QString>("error"); // words of the refusal, or empty

    // NULLs, an empty Key, non-ASCII text in both of Jet 4's encodings and a memo of over 255
    // characters, in both formats, with and without the password, and with encoded pages.
    const Values rows = FixtureTarotRows();
    // The Jet 3 fixtures hold two rows, the second with a NULL Names.
    const Values jet3Rows = {{"The Fool", "https://example.org/fool", UpdateMarker},
                             {"Reine de Coupe", "https://example.org/reine", std::nullopt}};
    QTest::newRow("Jet 4, no password") << "jet4.mdb" << rows << "";
    QTest::newRow("Jet 4, the dictionary's password") << "jet4-password.mdb" << rows << "";
    QTest::newRow("Jet 4, RC4-encoded pages") << "jet4-rc4.mdb" << rows << "";
    QTest::newRow("Jet 3, no password") << "jet3.mdb" << jet3Rows << "";
    QTest::newRow("Jet 3, the dictionary's password") << "jet3-password.mdb" << jet3Rows << "";
    // A file with a password other than the dictionary's is refused, with a message that says so.
    QTest::newRow("Jet 4, another password") << "jet4-other-password.mdb" << Values{} << "another database password";
    QTest::newRow("Jet 3, another password") << "jet3-other-password.mdb" << Values{} << "another database password";
    QTest::newRow("no table tarot") << "jet4-no-tarot.mdb" << Values{} << "holds no table \"tarot\"";
    QTest::newRow("no column Link") << "jet4-no-link.mdb" << Values{} << "has no column \"Link\"";
}

void TestAccess::readsFixtures()
{
    QFETCH(QString, file);
    QFETCH(Values, rows);
    QFETCH(QString, error);
    std::vector<DictionaryRow> read;
    const Status status = ReadAccessDictionary(fixture(file), read);
    // For a refusal only the message is checked; any rows read are ignored.
    if (!error.isEmpty()) {
        QVERIFY2(status.error().contains(error), qPrintable(status.error()));
        return;
    }
    QVERIFY2(status.ok(), qPrintable(status.error()));
    // Compared as text lines so that a mismatch prints the rows themselves.
    QCOMPARE(describe(read), describe(rows));
}

void TestAccess::tellsThePasswordFromTheHeader_data()
{
    QTest::addColumn<access_writer::Jet>("format");
    QTest::addColumn<QString>("password");
    QTest::addColumn<double>("creationDate");
    QTest::addColumn<AccessPassword>("verdict");

    const auto jet3 = access_writer::Jet::Three, jet4 = access_writer::Jet::Four;
    QTest::newRow("Jet 3, none") << jet3 << "" << 0.0 << AccessPassword::None;
    QTest::newRow("Jet 3, ours") << jet3 << DictionaryPassword << 0.0 << AccessPassword::Product;
    QTest::newRow("Jet 3, ours but one letter") << jet3 << "Tq5Uw8Bv9Bj0Lp9Ip" << 0.0 << AccessPassword::Other;
    QTest::newRow("Jet 4, none") << jet4 << "" << 36526.25 << AccessPassword::None;
    QTest::newRow("Jet 4, ours") << jet4 << DictionaryPassword << 36526.25 << AccessPassword::Product;
    // The mask comes from the creation date, so the same password reads the same on any date.
    QTest::newRow("Jet 4, ours, another date") << jet4 << DictionaryPassword << 45291.99 << AccessPassword::Product;
    // A negative creation date, counted in days like the others, still yields the same password.
    QTest::newRow("Jet 4, ours, a date before 1899")
        << jet4 << DictionaryPassword << -1000.5 << AccessPassword::Product;
    QTest::newRow("Jet 4, another, non-ASCII") << jet4 << "Mot de passé" << 36526.25 << AccessPassword::Other;
}

void TestAccess::tellsThePasswordFromTheHeader()
{
    QFETCH(access_writer::Jet, format);
    QFETCH(QString, password);
    QFETCH(double, creationDate);
    access_writer::Database database;
    database.format = format;
    database.password = password;
    database.creationDate = creationDate;
    // An empty tarot table makes a complete file, though only its header is read.
    database.tables = {access_writer::TarotTable({})};

    AccessHeader header;
    // The header is read from the bytes in memory, with no file written.
    const Status read = ReadAccessHeader(accessFile(database), header);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(header.format, format == access_writer::Jet::Three ? JetFormat::Jet3 : JetFormat::Jet4);
    QCOMPARE(header.password, password);
    // QTEST compares with this row's "verdict" column.
    QTEST(ClassifyAccessPassword(header.password), "verdict");
}

void TestAccess::readsAHundredThousandRows()
{
    Values rows;
    // A hundred thousand rows, each with its own key and link.
    for (int i = 0; i < 100000; ++i)
        rows.push_back(
            {QStringLiteral("Key %1").arg(i), QStringLiteral("https://example.org/%1").arg(i), UpdateMarker});
    access_writer::Database database;
    database.tables = {access_writer::TarotTable(rows)};
    QTemporaryDir dir;
    const QString path = dir.filePath("big.mdb");
    QVERIFY(writeFile(path, accessFile(database)));

    std::vector<DictionaryRow> read;
    const Status status = ReadAccessDictionary(path, read);
    QVERIFY2(status.ok(), qPrintable(status.error()));
    QCOMPARE(read.size(), rows.size());
    // The size check covers the count; only the first and last rows are compared, which keeps a
    // failure message short.
    QCOMPARE(describe({read.front(), read.back()}), describe(Values{rows.front(), rows.back()}));
}

void TestAccess::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    access_writer::Database database;
    Values rows;
    // 2000 rows give the file pages beyond its first few, so the cuts below can land inside the
    // rows.
    for (int i = 0; i < 2000; ++i)
        rows.push_back(
            {QStringLiteral("Key %1").arg(i), QStringLiteral("https://example.org/%1").arg(i), UpdateMarker});
    database.tables = {access_writer::TarotTable(rows)};
    const QByteArray whole = accessFile(database);
    // Three 4096-byte pages of random bytes, seeded with 22 so that every run sees the same bytes.
    QByteArray random(3 * 4096, '\0');
    QRandomGenerator generator(22);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    QByteArray randomAfterHeader = random;
    // The real file's first 0x18 + 128 bytes replace the random ones, so the reader gets past its
    // header and then meets damaged pages.
    randomAfterHeader.replace(0, 0x18 + 128, whole.left(0x18 + 128));

    QTest::newRow("empty") << QByteArray() << "not an Access database";
    QTest::newRow("random bytes") << random << "not an Access database";
    QTest::newRow("cut inside the header") << whole.left(100) << "ends inside its header";
    // 4096 × 2 + 100 bytes ends 100 bytes into the third 4096-byte page.
    QTest::newRow("cut before the catalog") << whole.left(4096 * 2 + 100) << "damaged page";
    QTest::newRow("cut inside the rows") << whole.left(whole.size() / 2) << "damaged page";
    QTest::newRow("random pages after the header") << randomAfterHeader << "damaged page";
}

void TestAccess::refusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.mdb");
    QVERIFY(writeFile(path, bytes));
    std::vector<DictionaryRow> rows;
    const Status status = ReadAccessDictionary(path, rows);
    // The read must fail, and its message must contain the row's words.
    QVERIFY2(!status.ok() && status.error().contains(error), qPrintable(status.error()));
}

void TestAccess::readsAnyTable()
{
    QStringList tables;
    QVERIFY(ListAccessTables(fixture("jet4.mdb"), tables));
    // The file's tables are listed in this order.
    QCOMPARE(tables, (QStringList{"tarot", "cards"}));
    AccessTable cards;
    // Asked for as "CARDS", the table "cards" is still found, so the lookup ignores case.
    QVERIFY(ReadAccessTable(fixture("jet4.mdb"), "CARDS", cards));
    QCOMPARE(cards.columns, (QStringList{"Name", "Meaning"}));
    QCOMPARE(cards.rows.size(), size_t(2));
    // The second row's second column holds NULL rather than an empty string.
    QCOMPARE(cards.rows[1][1], std::nullopt);
}

void TestAccess::readsYesNoAndDates_data()
{
    QTest::addColumn<access_writer::Jet>("format");
    QTest::newRow("Jet 3") << access_writer::Jet::Three;
    QTest::newRow("Jet 4") << access_writer::Jet::Four;
}

// A No is 0, not NULL: the value is the bit that marks NULL in other columns.
void TestAccess::readsYesNoAndDates()
{
    QFETCH(access_writer::Jet, format);
    using access_writer::ColumnType;
    // Values are given as text: "1" and "0" for Yes and No, and a day count for the date.
    const access_writer::Table events{QStringLiteral("events"),
                                      {{QStringLiteral("Done"), ColumnType::Boolean},
                                       {QStringLiteral("When"), ColumnType::DateTime},
                                       {QStringLiteral("Name"), ColumnType::Text}},
                                      {{"1", "27293.5729166667", "Reading"}, {"0", std::nullopt, "Spread"}}};
    QTemporaryDir dir;
    const QString path = dir.filePath("events.mdb");
    // The file is written in the row's Jet format.
    QVERIFY(writeFile(path, accessFile({format, {}, 0, 36526.25, {events}})));

    AccessTable table;
    const Status read = ReadAccessTable(path, "events", table);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QStringList rows;
    for (const auto& row : table.rows) {
        QStringList values;
        for (const auto& value : row)
            values << value.value_or("<null>");
        rows << values.join('|');
    }
    QCOMPARE(rows, (QStringList{"1|1974-09-21T13:45:00|Reading", "0|<null>|Spread"}));
}

void TestAccess::writesDatesInIso8601_data()
{
    QTest::addColumn<double>("days");  // since 1899-12-30
    QTest::addColumn<QString>("text"); // empty: no date

    QTest::newRow("a whole day has no time") << 27293.0 << "1974-09-21";
    // 49500 seconds into day 27293 is 13:45:00.
    QTest::newRow("a time to the second") << 27293 + 49500.0 / 86400 << "1974-09-21T13:45:00";
    QTest::newRow("the first day") << 0.0 << "1899-12-30";
    QTest::newRow("a time on the first day") << 0.5 << "1899-12-30T12:00:00";
    // The whole part picks the day, 1899-12-29, and the fraction's magnitude, 0.25, counts forward
    // to 06:00.
    QTest::newRow("a day before it counts its time forward") << -1.25 << "1899-12-29T06:00:00";
    // 59.6 seconds rounds to 60, which gives 00:01:00.
    QTest::newRow("a fraction of a second rounds") << 27293 + 59.6 / 86400 << "1974-09-21T00:01:00";
    // 86399.6 seconds rounds to 86400, which becomes the next day with no time.
    QTest::newRow("the last half second rounds to the next day") << 27293 + 86399.6 / 86400 << "1974-09-22";
    QTest::newRow("the year 100") << -657434.0 << "0100-01-01";
    QTest::newRow("the last second of 9999") << 2958465 + 86399.0 / 86400 << "9999-12-31T23:59:59";
    // -657435.5 lies before 0100-01-01 (-657434), so there is no text.
    QTest::newRow("before the year 100") << -657434.5 - 1 << "";
    QTest::newRow("past 9999") << 2958466.0 << "";
    QTest::newRow("not a number") << std::nan("") << "";
    QTest::newRow("infinite") << HUGE_VAL << "";
}

void TestAccess::writesDatesInIso8601()
{
    QFETCH(double, days);
    QFETCH(QString, text);
    // value_or turns "no date" into an empty string, to match the empty rows.
    QCOMPARE(AccessDateText(days).value_or(QString()), text);
}

void TestAccess::childFailuresAreUnreadableFiles_data()
{
    // The script standing in for cardivex-dict: "" for none, "real" for the tool itself.
    QTest::addColumn<QByteArray>("importer");
    QTest::addColumn<QString>("file"); // a path, or a file on which libmdb loops: "memory loop", "warnings loop"
    QTest::addColumn<QString>("reason");

    const QString fine = fixture("jet4.mdb");
    // No script is written, so no reader is found in the app folder.
    QTest::newRow("not installed") << QByteArray() << fine << "is not installed beside the program";
    // The shell kills itself with SIGSEGV, so the child ends on a signal rather than an exit code.
    QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << fine << "the Access reader stopped on it";
    QTest::newRow("failed without a message of its own")
        << QByteArray("echo '==1==ABORTING' >&2; exit 1") << fine << "the Access reader stopped on it";
    // exec puts sleep in the shell's place, so the child that must be stopped at the limit is the
    // sleeping process itself.
    QTest::newRow("hung") << QByteArray("exec sleep 30") << fine << "took longer than 0.5 seconds";
    // yes writes to the error output without end, so only the 4 MiB cap can stop it.
    QTest::newRow("floods its error output")
        << QByteArray("exec yes 'libmdb: noise' >&2") << fine << "wrote more than 4 MiB of messages on it";
    // The text after the tool's name on its own line must appear in the reason; the libmdb line
    // comes before it.
    QTest::newRow("refused, its message kept")
        << QByteArray("echo 'libmdb: noise' >&2; echo 'cardivex-dict: The file is odd.' >&2; exit 1") << fine
        << "The file is odd.";
    // An input on which the fuzzer found libmdb to fault (it follows a usage map it could not
    // find); the reader now checks the map first.
    QTest::newRow("the real tool, a catalog without its usage map")
        << QByteArray("real") << QStringLiteral(ACCESS_CRASHES "/libmdb-usage-map.mdb")
        << "a damaged page: its catalog cannot be read";
    // The tool's own limits, its message kept.
    QTest::newRow("the real tool, libmdb looping as it allocates") << QByteArray("real") << "memory loop"
                                                                   << "reading it needed more than 1024 MiB of memory";
    QTest::newRow("the real tool, libmdb looping as it writes warnings")
        << QByteArray("real") << "warnings loop"
        << "the Access reader wrote more than 1024 KiB of warnings";
}

// File ▸ Update turns every failure of the child into a reason under "There is nothing to Update".
void TestAccess::childFailuresAreUnreadableFiles()
{
    QFETCH(QByteArray, importer);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    SKIP_MEMORY_LOOP_UNDER_SANITIZER(file == "memory loop");
    TempAppDir dir;
    if (importer == "real")
        QVERIFY(QFile::link(QStringLiteral(CARDIVEX_DICT_PATH), dir.filePath("cardivex-dict")));
    else if (!importer.isEmpty())
        QVERIFY(writeScript(dir.filePath("cardivex-dict"), importer));
    // An importer found elsewhere would answer instead, and the "not installed" row could not
    // happen.
    if (importer.isEmpty() && !AccessImporterPath().isEmpty())
        QSKIP("cardivex-dict is installed on this machine");
    if (file.endsWith(" loop")) {
        // The loop marker is replaced by the path of a file written in the temporary folder.
        const QString looping = dir.filePath("loop.mdb");
        QVERIFY(
            writeFile(looping, LoopingAccessFile(file == "memory loop" ? LibmdbLoop::Memory : LibmdbLoop::Warnings)));
        file = looping;
    }

    // Only the row that expects the time limit gets a short one: the others end on their own.
    const std::chrono::milliseconds limit(reason.startsWith("took longer") ? 500 : 30000);
    QElapsedTimer timer;
    timer.start();
    const Status status = ImportAccessFile(file, dir.filePath("out.dll"), limit);
    QVERIFY2(status.error().contains(reason), qPrintable(status.error()));
    // Ten seconds is well under the hung script's 30-second sleep, so passing shows that the
    // 0.5-second limit stopped it.
    QVERIFY2(timer.elapsed() < 10000, "a hung reader is stopped at its time limit");
}

CARDIVEX_CORE_TEST_MAIN(TestAccess)
#include "test_access.moc"
