// The CSV module and the cardivex-dict program, the latter run as a separate process on temporary files.

#include "AccessFixtures.h"
#include "Csv.h"
#include "support/CoreTestMain.h"
#include "support/HttpServer.h"
#include "support/SmallDisk.h"

#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

// Registers LibmdbLoop with Qt's meta-type system, which QTest::addColumn<LibmdbLoop> and QFETCH
// need before a loop kind can be a column of endsOnALoopingAccessFile's table.
Q_DECLARE_METATYPE(LibmdbLoop)

namespace {

// One row as "Key|Link|Names", with <null> for a NULL, so a table of cases reads plainly and a
// failed comparison shows the row that differs.
QString describe(const DictionaryRow& row)
{
    // value_or turns a NULL into "<null>" but leaves an empty string empty, so the two stay apart:
    // Key "Fool", Link NULL and Names "" read "Fool|<null>|".
    const auto text = [](const Recordset::Value& value) { return value.value_or(QStringLiteral("<null>")); };
    return text(row.Key) + QLatin1Char('|') + text(row.Link) + QLatin1Char('|') + text(row.Names);
}

// Keeps the rows in their order, so QCOMPARE on two of these lists fails on a reordered row as
// well as on a changed one.
QStringList describe(const std::vector<DictionaryRow>& rows)
{
    QStringList lines;
    for (const DictionaryRow& row : rows)
        lines << describe(row);
    return lines;
}

// The outcome of one run of the tool; out and err hold the raw bytes the tool wrote.
struct ToolRun {
    // Stays -1 when the run did not end normally within its limit, so a test expecting 0 or 1 then
    // fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What a run of the tool reads and where it keeps its temporary files, when not as the test's own.
struct ToolSetting {
    // Written to the tool's standard input before it is closed; empty writes nothing, but the
    // channel is closed all the same.
    QByteArray input;
    QString temporaryFolder; // TMPDIR
    QString outputFile;      // standard output goes there in place of the run's `out`
};

// Starts the tool, feeds it the setting's input, and waits up to 30 seconds. Output is read only
// once the process has ended, so out and err hold everything it wrote.
ToolRun runTool(const QStringList& arguments, const ToolSetting& setting = {})
{
    QProcess process;
    // Without a folder the child inherits the test's environment unchanged; with one, only TMPDIR
    // is set on top of it.
    if (!setting.temporaryFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), setting.temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    // Once standard output goes to a file, readAllStandardOutput has nothing to give, so the run's
    // out stays empty.
    if (!setting.outputFile.isEmpty())
        process.setStandardOutputFile(setting.outputFile);
    // CARDIVEX_DICT_PATH is a string macro holding the program's path.
    process.start(QStringLiteral(CARDIVEX_DICT_PATH), arguments);
    process.write(setting.input);
    // Closing the channel gives the tool end of file on standard input; a tool reading "-" would
    // otherwise wait for more and reach the 30-second limit.
    process.closeWriteChannel();
    ToolRun run;
    // On a timeout or a crash the run comes back with exitCode -1 and empty out and err; the
    // QProcess going out of scope then ends a process still running.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs the tool while this thread's event loop goes on, so a server in the test can answer it.
ToolRun runToolServing(const QStringList& arguments)
{
    // Unlike runTool, this one blocks in an event loop rather than in waitForFinished, because an
    // HttpServer living in this thread must keep answering the tool's requests while it runs.
    QProcess process;
    QEventLoop loop;
    // Whichever comes first ends the loop: the process finishing, or the 60-second timer.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(CARDIVEX_DICT_PATH), arguments);
    loop.exec();
    ToolRun run;
    // If the timer ended the loop, the process is still running and the run comes back with
    // exitCode -1.
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// An address on this machine where nothing listens, for as long as it lives: its port is bound
// but never listened on, so a connection there is refused and no one else can take the port.
class ClosedAddress {
public:
    // Port 0 lets the system choose a free port; DontShareAddress keeps another socket from
    // binding it while this one holds it. With nothing listening, connections to it are refused.
    ClosedAddress() { m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_socket.localPort()); }

private:
    QTcpSocket m_socket;
};

// True only when the file opens and every byte is written; empty contents give an empty file and
// still count as success, since 0 bytes written equals 0.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that cannot be opened reads as empty, just like an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three rows with what CSV must carry through: non-ASCII text, a comma, a quote and a line break.
const QByteArray AwkwardCsv = "Key,Link\r\n"
                              "Königrufen,https://example.org/K%C3%B6nigrufen\r\n"
                              "\"Suit (cards), \"\"the four\"\"\",https://example.org/suit\r\n"
                              "\"Éliphas\nLévi\",https://example.org/levi\r\n";
// What dump writes for AwkwardCsv: LF line ends in place of CRLF, and a Names column that is empty
// unquoted because the input had none. An empty unquoted field parses back as NULL, so this dump
// is valid input that makes the same rows again.
const QByteArray AwkwardDump = "Key,Link,Names\n"
                               "Königrufen,https://example.org/K%C3%B6nigrufen,\n"
                               "\"Suit (cards), \"\"the four\"\"\",https://example.org/suit,\n"
                               "\"Éliphas\nLévi\",https://example.org/levi,\n";

// Hidden and system entries are listed too, so a leftover file whose name starts with a dot still
// shows up. Dot and dot-dot are left out, so an empty folder gives an empty list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ACCESS_FIXTURES is a macro naming the folder of the .mdb fixtures.
QString accessFixture(const QString& name) { return QStringLiteral(ACCESS_FIXTURES "/") + name; }

// Makes at `target` a file of the kind a check case names; for "missing" it makes none. A kind
// ending in .mdb is that Access fixture.
bool makeFileOfKind(const QString& kind, const QString& target)
{
    // Returning true with nothing written lets the case go on and check what the tool says about a
    // file that does not exist.
    if (kind == QLatin1String("missing"))
        return true;
    // QFile::copy does not overwrite an existing file, so the target must be new; init gives each
    // data row a fresh folder.
    if (kind.endsWith(QLatin1String(".mdb")))
        return QFile::copy(accessFixture(kind), target);
    // CSV text rather than a dictionary, so the tool's readers have to refuse it.
    if (kind == QLatin1String("plain text"))
        return writeFile(target, AwkwardCsv);
    if (kind == QLatin1String("empty"))
        return writeFile(target, QByteArray());
    // By default the file holds two identical rows with NULL Names; "dictionary", and any kind not
    // named below, gets these in the default layout.
    const DictionaryRow plain{QStringLiteral("Fool"), QStringLiteral("http://f"), std::nullopt};
    const DictionaryRow marked{QStringLiteral("Sun"), QStringLiteral("http://s"), UpdateMarker};
    std::vector<DictionaryRow> rows{plain, plain};
    FileLayout layout;
    // "update" marks both rows, "partly marked" one of the two; "wrong password" and "other table"
    // keep the plain rows and change only the layout, its password or its table name.
    if (kind == QLatin1String("update"))
        rows = {marked, marked};
    else if (kind == QLatin1String("partly marked"))
        rows = {marked, plain};
    else if (kind == QLatin1String("wrong password"))
        layout.password = QStringLiteral("not the password");
    else if (kind == QLatin1String("other table"))
        layout.table = QStringLiteral("tarots");
    // ok() on the returned Status is true only when CreateDictionaryFile succeeded.
    return CreateDictionaryFile(target, rows, layout).ok();
}

} // namespace

// Tests the CSV functions in-process, and every command of the tool through runTool or
// runToolServing. Each data row works in its own temporary folder.
class TestTool : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function, and before each data row of one, so no row sees
    // another's files.
    void init();

    void parsesCsv_data();
    void parsesCsv();
    void refusesMalformedCsv_data();
    void refusesMalformedCsv();
    void writtenCsvReadsBackTheSameRows();

    void makeThenDumpKeepsEveryRowInOrder();
    void dumpWritesToAFile();
    void makeRefuses_data();
    void makeRefuses();
    void replaceOverwritesAnExistingFile();
    void namesColumn_data();
    void namesColumn();
    void check_data();
    void check();
    void makeWarnsAboutRowsItCannotShow();
    void importAccess_data();
    void importAccess();
    void dumpAccess_data();
    void dumpAccess();
    void endsOnALoopingAccessFile_data();
    void endsOnALoopingAccessFile();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void listsTables_data();
    void listsTables();
    void readsStandardInputAndWritesStandardOutput_data();
    void readsStandardInputAndWritesStandardOutput();
    void neverWritesHalfAFile_data();
    void neverWritesHalfAFile();

    void linksReport_data();
    void linksReport();
    void linksAskHeadFirstThenGet();

private:
    // A path inside this row's temporary folder; the file itself need not exist.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A folder for the tool's temporary files, which must be empty once it ends.
    QString temporaryFolder() const;

    // Held by pointer so init can replace it. Replacing it destroys the previous QTemporaryDir,
    // which removes that folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Makes the folder if needed and returns the same path on every call. Tests call it once to set
// TMPDIR for the tool and again afterwards to list what was left there.
QString TestTool::temporaryFolder() const
{
    const QString folder = path("tmp");
    QDir().mkpath(folder);
    return folder;
}

// Each expected row is in describe's "Key|Link|Names" form; Names reads <null> whenever the CSV
// has no Names column.
void TestTool::parsesCsv_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("LF") << QByteArray("Key,Link\nFool,http://f\nSun,http://s\n")
                        << QStringList{"Fool|http://f|<null>", "Sun|http://s|<null>"};
    QTest::newRow("CRLF") << QByteArray("Key,Link\r\nFool,http://f\r\nSun,http://s\r\n")
                          << QStringList{"Fool|http://f|<null>", "Sun|http://s|<null>"};
    QTest::newRow("no final line break") << QByteArray("Key,Link\nFool,http://f")
                                         << QStringList{"Fool|http://f|<null>"};
    // The UTF-8 byte order mark in front of the header is dropped, so the first column still reads
    // as Key.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFKey,Link\nFool,http://f\n")
                                     << QStringList{"Fool|http://f|<null>"};
    QTest::newRow("non-ASCII") << QByteArray("Key,Link\nÉliphas Lévi,http://l\n")
                               << QStringList{"Éliphas Lévi|http://l|<null>"};
    QTest::newRow("quoted comma") << QByteArray("Key,Link\n\"Suit (cards), the\",http://s\n")
                                  << QStringList{"Suit (cards), the|http://s|<null>"};
    QTest::newRow("doubled quotes") << QByteArray("Key,Link\n\"The \"\"Fool\"\"\",http://f\n")
                                    << QStringList{"The \"Fool\"|http://f|<null>"};
    QTest::newRow("line break in quotes")
        << QByteArray("Key,Link\n\"two\nlines\",http://t\n") << QStringList{"two\nlines|http://t|<null>"};
    // A CRLF that ends a record is dropped, but one inside quotes is kept byte for byte as part of
    // the field.
    QTest::newRow("CRLF in quotes is kept")
        << QByteArray("Key,Link\r\n\"two\r\nlines\",http://t\r\n") << QStringList{"two\r\nlines|http://t|<null>"};
    // An empty unquoted field is NULL, and a quoted "" is an empty string: Link becomes <null> and
    // Names becomes empty.
    QTest::newRow("empty unquoted is NULL, \"\" is empty")
        << QByteArray("Key,Link,Names\nFool,,\"\"\n") << QStringList{"Fool|<null>|"};
    // Header names match without regard to case or order, and each value goes to its column by
    // name: the "KEY" column's "Fool" lands in Key.
    QTest::newRow("columns in any order and case")
        << QByteArray("link,KEY,Names\nhttp://f,Fool,astro\n") << QStringList{"Fool|http://f|astro"};
    QTest::newRow("blank lines skipped") << QByteArray("Key,Link\n\nFool,http://f\r\n\r\n")
                                         << QStringList{"Fool|http://f|<null>"};
    // A header with no rows is valid and yields zero rows.
    QTest::newRow("header only") << QByteArray("Key,Link,Names\n") << QStringList{};
}

void TestTool::parsesCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, rows);
    std::vector<DictionaryRow> parsed;
    const Status status = ParseDictionaryCsv(csv, parsed);
    QVERIFY2(status.ok(), qPrintable(status.error()));
    QCOMPARE(describe(parsed), rows);
}

// The error column holds only a part of the message; the test checks that the full message
// contains it.
void TestTool::refusesMalformedCsv_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");

    QTest::newRow("unbalanced quote") << QByteArray("Key,Link\nFool,f\nSun,\"http://s\nMoon,m\n")
                                      << "line 3: unbalanced quote";
    QTest::newRow("quote inside unquoted field")
        << QByteArray("Key,Link\nFo\"ol,f\n") << "line 2: a quote inside an unquoted field";
    QTest::newRow("text after closing quote")
        << QByteArray("Key,Link\n\"Fool\"x,f\n") << "line 2: text after the closing quote";
    QTest::newRow("too many fields") << QByteArray("Key,Link\nFool,f,extra\n")
                                     << "line 2: expected 2 fields, as in the header, found 3";
    QTest::newRow("too few fields") << QByteArray("Key,Link,Names\nFool,f\n")
                                    << "line 2: expected 3 fields, as in the header, found 2";
    QTest::newRow("line count goes past a quoted line break")
        << QByteArray("Key,Link\n\"a\nb\",x\nc,d,e\n") << "line 4: expected 2 fields";
    QTest::newRow("line count with CRLF")
        << QByteArray("Key,Link\r\nFool,f\r\nx,y,z\r\n") << "line 3: expected 2 fields";
    QTest::newRow("unknown column") << QByteArray("Key,Link,Note\n") << "line 1: unknown column \"Note\"";
    // Key and Link are required; Names may be left out, as the "LF" case above shows.
    QTest::newRow("missing column") << QByteArray("Key\nFool\n") << "lacks the column \"Link\"";
    QTest::newRow("repeated column") << QByteArray("Key,Link,key\n") << "column \"Key\" appears twice";
    // A file holding only a line break has no header at all.
    QTest::newRow("empty") << QByteArray("\r\n") << "the file is empty";
    QTest::newRow("not UTF-8") << QByteArray("Key,Link\n\xFF,x\n") << "not UTF-8";
}

void TestTool::refusesMalformedCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    std::vector<DictionaryRow> rows;
    const Status status = ParseDictionaryCsv(csv, rows);
    QVERIFY(!status.ok());
    QVERIFY2(status.error().contains(error), qPrintable(status.error()));
}

void TestTool::writtenCsvReadsBackTheSameRows()
{
    const std::vector<DictionaryRow> rows = {
        {QStringLiteral("Fool"), QStringLiteral("http://f"), std::nullopt},
        {QStringLiteral("a, b"), QStringLiteral("say \"hi\""), QString()},
        {QStringLiteral("two\nlines"), QStringLiteral("two\r\nlines"), UpdateMarker},
    };
    const QByteArray csv = WriteDictionaryCsv(rows);
    // NULL is written as an empty unquoted field and the empty string as "". Any field with a
    // comma, a quote or a line break is quoted, with inner quotes doubled. UpdateMarker is written
    // as astro, and every record ends in LF.
    QCOMPARE(csv, QByteArray("Key,Link,Names\n"
                             "Fool,http://f,\n"
                             "\"a, b\",\"say \"\"hi\"\"\",\"\"\n"
                             "\"two\nlines\",\"two\r\nlines\",astro\n"));
    std::vector<DictionaryRow> parsed;
    QVERIFY(ParseDictionaryCsv(csv, parsed).ok());
    // Parsing what was written gives back the same rows, so NULL and the empty string both survive
    // the round trip.
    QCOMPARE(describe(parsed), describe(rows));
}

// A dictionary made from CSV dumps every row in input order, with the awkward characters
// unchanged.
void TestTool::makeThenDumpKeepsEveryRowInOrder()
{
    QVERIFY(writeFile(path("in.csv"), AwkwardCsv));
    const ToolRun made = runTool({"make", path("in.csv"), path("out.dll")});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    const ToolRun dumped = runTool({"dump", path("out.dll")});
    QCOMPARE(dumped.exitCode, 0);
    QCOMPARE(dumped.out, AwkwardDump);

    // The dump is itself valid input and makes the same file again.
    QVERIFY(writeFile(path("dump.csv"), dumped.out));
    // Making a dictionary again from the dump, and dumping that, gives the same bytes: make and
    // dump are inverses on this input.
    QCOMPARE(runTool({"make", path("dump.csv"), path("again.dll")}).exitCode, 0);
    QCOMPARE(runTool({"dump", path("again.dll")}).out, AwkwardDump);
}

// With --out the CSV goes to the named file and standard output stays empty.
void TestTool::dumpWritesToAFile()
{
    QVERIFY(writeFile(path("in.csv"), AwkwardCsv));
    QCOMPARE(runTool({"make", path("in.csv"), path("out.dll")}).exitCode, 0);
    const ToolRun dumped = runTool({"dump", path("out.dll"), "--out", path("dump.csv")});
    QCOMPARE(dumped.exitCode, 0);
    QVERIFY(dumped.out.isEmpty());
    QCOMPARE(readFile(path("dump.csv")), AwkwardDump);
}

void TestTool::makeRefuses_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("outputExists");
    QTest::addColumn<QString>("error");

    // Without --replace, make refuses an output that already exists.
    QTest::newRow("existing output") << AwkwardCsv << true << "exists already";
    QTest::newRow("unbalanced quote") << QByteArray("Key,Link\nFool,f\nSun,\"s\n") << false
                                      << "line 3: unbalanced quote";
    QTest::newRow("wrong field count") << QByteArray("Key,Link\nFool\n") << false << "line 2: expected 2 fields";
    QTest::newRow("unknown column") << QByteArray("Key,Url\n") << false << "unknown column \"Url\"";
}

// A refusal is one line on stderr, a failing exit, and no new or changed output file.
void TestTool::makeRefuses()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, outputExists);
    QFETCH(QString, error);
    QVERIFY(writeFile(path("in.csv"), csv));
    const QByteArray before = "not to be overwritten";
    if (outputExists)
        QVERIFY(writeFile(path("out.dll"), before));

    const ToolRun run = runTool({"make", path("in.csv"), path("out.dll")});
    QCOMPARE(run.exitCode, 1);
    // Exactly one line break on stderr: a refusal is a single line.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(error), run.err.constData());
    // A refused parse creates no file; an output that was already there is left with its earlier
    // content.
    QCOMPARE(QFile::exists(path("out.dll")), outputExists);
    if (outputExists)
        QCOMPARE(readFile(path("out.dll")), before);
}

// With --replace, make overwrites the earlier dictionary; reading it back shows only the new row,
// so nothing of the old file is kept.
void TestTool::replaceOverwritesAnExistingFile()
{
    QVERIFY(writeFile(path("in.csv"), "Key,Link\nFool,http://f\n"));
    QCOMPARE(runTool({"make", path("in.csv"), path("out.dll")}).exitCode, 0);
    QVERIFY(writeFile(path("in.csv"), "Key,Link\nSun,http://s\n"));
    QCOMPARE(runTool({"make", path("in.csv"), path("out.dll"), "--replace"}).exitCode, 0);
    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(path("out.dll"), rows).ok());
    QCOMPARE(describe(rows), QStringList{"Sun|http://s|<null>"});
}

void TestTool::namesColumn_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("names");

    // The CSV's Names column is kept: "x" for Fool, and the empty unquoted field read as NULL for
    // Sun.
    QTest::newRow("make keeps the CSV's Names") << QStringList{"make"} << QStringList{"x", "<null>"};
    // --names gives every row that value, replacing what the CSV held.
    QTest::newRow("make --names fills every row")
        << QStringList{"make", "--names", "Major"} << QStringList{"Major", "Major"};
    // update sets the marker on every row, the one that had "x" included.
    QTest::newRow("update marks every row") << QStringList{"update"} << QStringList{"astro", "astro"};
}

void TestTool::namesColumn()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, names);
    QVERIFY(writeFile(path("in.csv"), "Key,Link,Names\nFool,http://f,x\nSun,http://s,\n"));
    // The command goes first, then the input and output paths, then any options, e.g. make in.csv
    // out.dll --names Major.
    const QStringList arguments = QStringList{command.front(), path("in.csv"), path("out.dll")} + command.mid(1);
    const ToolRun run = runTool(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(path("out.dll"), rows).ok());
    QStringList stored;
    for (const DictionaryRow& row : rows)
        stored << row.Names.value_or(QStringLiteral("<null>"));
    QCOMPARE(stored, names);
}

// The report column lists only some of the expected lines; each must appear in the output, which
// is standard output on success and standard error on a refusal.
void TestTool::check_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("report");

    QTest::newRow("dictionary") << "dictionary" << 0
                                << QStringList{"table tarot: present", "columns: Key, Link, Names", "rows: 2",
                                               "rows marked \"astro\": 0", "update file: no"};
    QTest::newRow("update file") << "update" << 0
                                 << QStringList{"rows: 2", "rows marked \"astro\": 2", "update file: yes"};
    QTest::newRow("partly marked") << "partly marked" << 0
                                   << QStringList{"rows marked \"astro\": 1",
                                                  "update file: no (rows without the marker: 1)"};
    QTest::newRow("missing") << "missing" << 1 << QStringList{"does not exist"};
    QTest::newRow("plain text") << "plain text" << 1 << QStringList{"cannot be read"};
    QTest::newRow("wrong password") << "wrong password" << 1 << QStringList{"cannot be read"};
    QTest::newRow("empty file") << "empty" << 1 << QStringList{"no table \"tarot\""};
    QTest::newRow("other table") << "other table" << 1 << QStringList{"no table \"tarot\""};
    // The jet4.mdb fixture holds four rows, three of them marked.
    QTest::newRow("Access, no password") << "jet4.mdb" << 0
                                         << QStringList{"format: Access, Jet 4 (Access 2000-2003)",
                                                        "database password: none (opens with any)", "rows: 4",
                                                        "rows marked \"astro\": 3",
                                                        "update file: no (rows without the marker: 1)"};
    QTest::newRow("Access, the dictionary's password")
        << "jet3-password.mdb" << 0
        << QStringList{"format: Access, Jet 3 (Access 97)", "database password: the dictionary's"};
    QTest::newRow("Access, another password")
        << "jet4-other-password.mdb" << 1 << QStringList{"another database password"};
}

void TestTool::check()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QStringList, report);

    const QString target = path("target.dll");
    QVERIFY(makeFileOfKind(kind, target));

    const ToolRun run = runTool({"check", target});
    QCOMPARE(run.exitCode, exitCode);
    // A report is read from standard output when the exit code is 0, and an error from standard
    // error otherwise.
    const QString shown = QString::fromUtf8(exitCode == 0 ? run.out : run.err);
    for (const QString& line : report)
        QVERIFY2(shown.contains(line), qPrintable(shown));
}

// An empty Key and a non-http(s) Link draw warnings on stderr, numbered from 1 over the data rows,
// yet make still exits 0 and writes all three rows.
void TestTool::makeWarnsAboutRowsItCannotShow()
{
    QVERIFY(writeFile(path("in.csv"),
                      "Key,Link\n\"\",https://example.org/a\nFool,ftp://example.org/f\nSun,https://example.org/s\n"));
    const ToolRun run = runTool({"make", path("in.csv"), path("out.dll")});
    QCOMPARE(run.exitCode, 0);
    const QStringList warnings = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(warnings.size(), 2);
    // endsWith leaves room for whatever the tool writes in front of the row number.
    QVERIFY2(warnings[0].endsWith("row 1: empty Key"), qPrintable(warnings[0]));
    QVERIFY2(warnings[1].endsWith("row 2: Link \"ftp://example.org/f\" is not an http(s) address"),
             qPrintable(warnings[1]));
    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(path("out.dll"), rows));
    QCOMPARE(rows.size(), size_t(3));
}

// Each source is an Access fixture, or a special word that importAccess turns into a file of its
// own.
void TestTool::importAccess_data()
{
    QTest::addColumn<QString>("source"); // a fixture, or "damaged", "ours" or "missing"
    QTest::addColumn<bool>("outputExists");
    QTest::addColumn<QString>("error"); // empty when the import succeeds

    QTest::newRow("Jet 4 with the dictionary's password") << "jet4-password.mdb" << false << "";
    QTest::newRow("Jet 4, encoded pages") << "jet4-rc4.mdb" << false << "";
    QTest::newRow("Jet 3") << "jet3.mdb" << false << "";
    QTest::newRow("another password") << "jet4-other-password.mdb" << false << "another database password";
    QTest::newRow("no table tarot") << "jet4-no-tarot.mdb" << false << "holds no table \"tarot\"";
    QTest::newRow("missing column") << "jet4-no-link.mdb" << false << "has no column \"Link\"";
    // The damaged file is jet4.mdb cut to its first 4096 * 3 = 12288 bytes.
    QTest::newRow("damaged page") << "damaged" << false << "a damaged page";
    // A dictionary made by this program is refused as not being an Access file.
    QTest::newRow("one of our files") << "ours" << false << "is not an Access file";
    QTest::newRow("no such file") << "missing" << false << "does not exist";
    // out.dll already exists, so import refuses and leaves the file in place.
    QTest::newRow("existing output") << "jet4.mdb" << true << "exists already";
}

// Every row in table order, NULL kept; a refusal is one line and leaves no file behind.
void TestTool::importAccess()
{
    QFETCH(QString, source);
    QFETCH(bool, outputExists);
    QFETCH(QString, error);
    // The path defaults to a fixture; the special sources below replace it with a file in this
    // row's folder.
    QString from = accessFixture(source);
    if (source == "damaged") {
        QFile whole(accessFixture("jet4.mdb"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(path("damaged.mdb"), whole.read(4096 * 3)));
        from = path("damaged.mdb");
    } else if (source == "ours") {
        QVERIFY(makeFileOfKind("dictionary", path("ours.dll")));
        from = path("ours.dll");
    } else if (source == "missing") {
        from = path("missing.mdb");
    }
    if (outputExists)
        QVERIFY(writeFile(path("out.dll"), "not to be overwritten"));

    const ToolRun run = runTool({"import", from, path("out.dll")});
    if (!error.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
        // Only the last stderr line is checked, since warnings may come before it; that line must
        // carry the tool's name as a prefix along with the error.
        QVERIFY2(lines.last().startsWith("cardivex-dict: ") && lines.last().contains(error), run.err.constData());
        QCOMPARE(QFile::exists(path("out.dll")), outputExists);
        return;
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    std::vector<DictionaryRow> rows;
    QVERIFY(ReadDictionaryFile(path("out.dll"), rows));
    QStringList expected;
    // Each fixture row holds Key, Link and Names in that order.
    for (const auto& row : FixtureTarotRows())
        expected << describe(DictionaryRow{row[0], row[1], row[2]});
    // The Jet 3 fixture holds two rows of its own in place of the shared set.
    if (source.startsWith("jet3"))
        expected =
            QStringList{"The Fool|https://example.org/fool|astro", "Reine de Coupe|https://example.org/reine|<null>"};
    QCOMPARE(describe(rows), expected);
}

void TestTool::dumpAccess_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "dump"; %f is the fixture jet4.mdb
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the CSV, or words of the error

    // The expected CSV is what WriteDictionaryCsv makes of the fixture rows, so dumping the Access
    // table must give the same bytes as dumping a dictionary of those rows.
    QTest::newRow("table tarot") << QStringList{"%f"} << 0 << QString::fromUtf8(WriteDictionaryCsv([] {
        std::vector<DictionaryRow> rows;
        for (const auto& row : FixtureTarotRows())
            rows.push_back({row[0], row[1], row[2]});
        return rows;
    }()));
    // --table dumps any table with its own header; The Moon's empty Meaning is written as an empty
    // field.
    QTest::newRow("any table, its own columns")
        << QStringList{"%f", "--table", "cards"} << 0 << "Name,Meaning\nThe Sun,joy\nThe Moon,\n";
    QTest::newRow("no such table") << QStringList{"%f", "--table", "major"} << 1 << "holds no table \"major\"";
    // %ours is one of this program's dictionaries, and --table is refused on it.
    QTest::newRow("--table on one of our files")
        << QStringList{"%ours", "--table", "tarot"} << 1 << "--table reads Access files only";
}

void TestTool::dumpAccess()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QVERIFY(makeFileOfKind("dictionary", path("ours.dll")));
    // Each placeholder becomes a real path before the run.
    arguments.replaceInStrings("%f", accessFixture("jet4.mdb")).replaceInStrings("%ours", path("ours.dll"));
    const ToolRun run = runTool(QStringList{"dump"} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(QString::fromUtf8(run.out), output);
    else
        QVERIFY2(QString::fromUtf8(run.err).contains(output), run.err.constData());
}

// Each row pairs a command with a kind of file that makes libmdb loop, and with the reason the
// tool must give when it stops.
void TestTool::endsOnALoopingAccessFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // %f is the file, %o an output
    QTest::addColumn<LibmdbLoop>("loop");
    QTest::addColumn<QString>("reason");

    QTest::newRow("import, a loop that allocates")
        << QStringList{"import", "%f", "%o"} << LibmdbLoop::Memory
        << "reading it needed more than 1024 MiB of memory, so it was stopped.";
    QTest::newRow("dump, a loop that writes warnings")
        << QStringList{"dump", "%f"} << LibmdbLoop::Warnings
        << "the Access reader wrote more than 1024 KiB of warnings on it, so it was stopped.";
    QTest::newRow("check, a loop that does neither")
        << QStringList{"check", "%f", "--time-limit", "2"} << LibmdbLoop::Silent
        << "reading it took more than 2 seconds of processor time, so it was stopped.";
    // The reason must match exactly, "1 seconds" included.
    const QString oneSecond = "reading it took more than 1 seconds of processor time, so it was stopped.";
    QTest::newRow("import, --time-limit")
        << QStringList{"import", "%f", "%o", "--time-limit", "1"} << LibmdbLoop::Silent << oneSecond;
    QTest::newRow("dump, --time-limit") << QStringList{"dump", "%f", "--time-limit", "1"} << LibmdbLoop::Silent
                                        << oneSecond;
    QTest::newRow("tables, --time-limit")
        << QStringList{"tables", "%f", "--time-limit", "1"} << LibmdbLoop::Silent << oneSecond;
    QTest::newRow("dump --table, --time-limit")
        << QStringList{"dump", "%f", "--table", "cards", "--time-limit", "1"} << LibmdbLoop::Silent << oneSecond;
    // Its temporary copy must go all the same.
    QTest::newRow("import from standard input, --time-limit")
        << QStringList{"import", "-", "%o", "--time-limit", "1"} << LibmdbLoop::Silent << oneSecond;
}

// libmdb loops for ever on these files; the tool stops itself, says why, and writes nothing.
void TestTool::endsOnALoopingAccessFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(LibmdbLoop, loop);
    QFETCH(QString, reason);
    SKIP_MEMORY_LOOP_UNDER_SANITIZER(loop == LibmdbLoop::Memory);
    const QByteArray looping = LoopingAccessFile(loop);
    QVERIFY(writeFile(path("loop.mdb"), looping));
    // Checked before the placeholders are replaced; it decides both what goes to standard input
    // and which name the error must carry.
    const bool fromStandardInput = arguments.contains("-");
    arguments.replaceInStrings("%f", path("loop.mdb")).replaceInStrings("%o", path("out.dll"));

    QElapsedTimer clock;
    clock.start();
    // Standard input carries the looping file only for "-". TMPDIR points at a folder that must be
    // empty once the tool has stopped.
    const ToolRun run = runTool(arguments, {fromStandardInput ? looping : QByteArray(), temporaryFolder(), QString()});
    QCOMPARE(run.exitCode, 1);
    // This bound sits well inside runTool's 30-second limit, so a limit reached too late fails
    // here and not as a timeout.
    QVERIFY2(clock.elapsed() < 20000, "each limit is reached within seconds");
    // 2 MiB leaves room above the 1024 KiB cap on warnings for the rest of stderr.
    QVERIFY2(run.err.size() < 2 * 1024 * 1024, "the warnings are capped");
    const QStringList lines = QString::fromLocal8Bit(run.err).split('\n', Qt::SkipEmptyParts);
    const QString name = fromStandardInput ? QStringLiteral("standard input") : path("loop.mdb");
    // A file read from standard input is named "standard input" in the message, and any other by
    // its path.
    QCOMPARE(lines.last(), QStringLiteral("cardivex-dict: The file \"%1\" cannot be read: %2").arg(name, reason));
    // Stopping must leave no output dictionary behind.
    QVERIFY(!QFile::exists(path("out.dll")));
    QCOMPARE(entriesOf(temporaryFolder()), QStringList());
}

// One row per kind NotAFileKinds gives, each with the reason the tool must state.
void TestTool::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const NotAFile& notAFile : NotAFileKinds())
        QTest::newRow(qPrintable(notAFile.kind)) << notAFile.kind << notAFile.reason;
}

// Nothing is opened that would keep the tool waiting for a writer.
void TestTool::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // MakeNotAFile creates the entry in this row's folder and returns its path, or an empty string
    // when it could not make one.
    const QString input = MakeNotAFile(kind, m_dir->path());
    QVERIFY(!input.isEmpty());
    // import, dump and check must each fail at once with the same single line. A tool left waiting
    // would instead reach runTool's limit and report -1.
    for (const QStringList& arguments :
         {QStringList{"import", input, path("out.dll")}, QStringList{"dump", input}, QStringList{"check", input}}) {
        const ToolRun run = runTool(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromLocal8Bit(run.err).trimmed(),
                 QStringLiteral("cardivex-dict: The file \"%1\" cannot be read: %2").arg(input, reason));
    }
}

void TestTool::listsTables_data()
{
    QTest::addColumn<QString>("kind"); // as makeFileOfKind makes it
    QTest::addColumn<bool>("onStandardInput");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the list, or words of the error

    QTest::newRow("a dictionary") << "dictionary" << false << 0 << "tarot\n";
    // Our own file with a table named tarots lists that table, and the command still succeeds.
    QTest::newRow("a file of ours with another table") << "other table" << false << 0 << "tarots\n";
    // The jet4.mdb fixture holds two tables, tarot and cards, listed in that order.
    QTest::newRow("an Access file") << "jet4.mdb" << false << 0 << "tarot\ncards\n";
    QTest::newRow("a Jet 3 file") << "jet3.mdb" << false << 0 << "tarot\n";
    QTest::newRow("a dictionary on standard input") << "dictionary" << true << 0 << "tarot\n";
    QTest::newRow("an Access file on standard input") << "jet4.mdb" << true << 0 << "tarot\ncards\n";
    QTest::newRow("another password") << "jet4-other-password.mdb" << false << 1 << "another database password";
    // From standard input, the message names the file "standard input".
    QTest::newRow("another password, on standard input")
        << "jet4-other-password.mdb" << true << 1
        << "The file \"standard input\" cannot be read: it has another database password";
    QTest::newRow("another password, ours") << "wrong password" << false << 1 << "cannot be read";
    QTest::newRow("no dictionary") << "plain text" << false << 1 << "cannot be read";
    QTest::newRow("missing") << "missing" << false << 1 << "does not exist";
}

void TestTool::listsTables()
{
    QFETCH(QString, kind);
    QFETCH(bool, onStandardInput);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString file = path("file");
    QVERIFY(makeFileOfKind(kind, file));

    // For "-", standard input carries the bytes of the same file, so both ways of reading are
    // tested on identical content.
    const ToolRun run = runTool({"tables", onStandardInput ? "-" : file},
                                {onStandardInput ? readFile(file) : QByteArray(), temporaryFolder(), QString()});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(QString::fromUtf8(run.out), output);
    else
        QVERIFY2(QString::fromUtf8(run.err).contains(output), run.err.constData());
    // The temporary copy of standard input must be gone whether the command succeeded or failed.
    QCOMPARE(entriesOf(temporaryFolder()), QStringList());
}

void TestTool::readsStandardInputAndWritesStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments"); // %csv, %ours (a dictionary), %mdb (jet4.mdb), %o (a new file)
    QTest::addColumn<QString>("input");         // which of them standard input carries, or empty
    QTest::addColumn<QString>("result");        // "dictionary out", "dictionary in %o" or "CSV out"
    QTest::addColumn<QStringList>("rows");

    std::vector<DictionaryRow> awkward;
    QVERIFY(ParseDictionaryCsv(AwkwardCsv, awkward));
    const QStringList csvRows = describe(awkward);
    QStringList marked = csvRows;
    // update marks every row, and every row of AwkwardCsv has NULL Names, so each "...|<null>"
    // becomes "...|" followed by UpdateMarker.
    marked.replaceInStrings(QRegularExpression("<null>$"), UpdateMarker);
    QStringList tarotRows;
    for (const auto& row : FixtureTarotRows())
        tarotRows << describe(DictionaryRow{row[0], row[1], row[2]});
    // The two plain rows that makeFileOfKind("dictionary") writes.
    const QStringList ours{"Fool|http://f|<null>", "Fool|http://f|<null>"};

    QTest::newRow("make from standard input") << QStringList{"make", "-", "%o"} << "%csv"
                                              << "dictionary in %o" << csvRows;
    QTest::newRow("make to standard output") << QStringList{"make", "%csv", "-"} << ""
                                             << "dictionary out" << csvRows;
    QTest::newRow("make, both") << QStringList{"make", "-", "-"} << "%csv"
                                << "dictionary out" << csvRows;
    QTest::newRow("update, both") << QStringList{"update", "-", "-"} << "%csv"
                                  << "dictionary out" << marked;
    QTest::newRow("import an Access file from standard input") << QStringList{"import", "-", "%o"} << "%mdb"
                                                               << "dictionary in %o" << tarotRows;
    QTest::newRow("import, both") << QStringList{"import", "-", "-"} << "%mdb"
                                  << "dictionary out" << tarotRows;
    QTest::newRow("dump a dictionary from standard input") << QStringList{"dump", "-"} << "%ours"
                                                           << "CSV out" << ours;
    QTest::newRow("dump an Access file from standard input") << QStringList{"dump", "-"} << "%mdb"
                                                             << "CSV out" << tarotRows;
    QTest::newRow("dump --out -") << QStringList{"dump", "%ours", "--out", "-"} << ""
                                  << "CSV out" << ours;
}

// Standard input goes through a temporary file, and a dictionary to standard output too; neither
// stays behind.
void TestTool::readsStandardInputAndWritesStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(QStringList, rows);
    QVERIFY(writeFile(path("in.csv"), AwkwardCsv));
    QVERIFY(makeFileOfKind("dictionary", path("ours.dll")));
    // The input column names a key of this hash, and that file's bytes are fed to standard input.
    const QHash<QString, QString> files{
        {"%csv", path("in.csv")}, {"%ours", path("ours.dll")}, {"%mdb", accessFixture("jet4.mdb")}};
    for (auto file = files.begin(); file != files.end(); ++file)
        arguments.replaceInStrings(file.key(), file.value());
    // %o is replaced only after %ours; done first, it would turn "%ours" into the output path
    // followed by "urs".
    arguments.replaceInStrings("%o", path("out.dll"));

    const ToolRun run =
        runTool(arguments, {input.isEmpty() ? QByteArray() : readFile(files.value(input)), temporaryFolder(), {}});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    std::vector<DictionaryRow> written;
    // A CSV on standard output is parsed directly. A dictionary on standard output is first saved
    // to out.dll, so both dictionary results go through the same reader.
    if (result == "CSV out") {
        QVERIFY(ParseDictionaryCsv(run.out, written));
    } else {
        // When the tool itself wrote out.dll, the file is read as it is.
        if (result == "dictionary out")
            QVERIFY(writeFile(path("out.dll"), run.out));
        QVERIFY(ReadDictionaryFile(path("out.dll"), written));
    }
    QCOMPARE(describe(written), rows);
    QCOMPARE(entriesOf(temporaryFolder()), QStringList());
}

void TestTool::neverWritesHalfAFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // %csv and %ours hold more than the disk; %o is on it
    // Every write to /dev/full fails with ENOSPC, which strerror gives as "No space left on
    // device".
    QTest::addColumn<bool>("toFullDevice");     // standard output is /dev/full
    QTest::addColumn<QString>("error");

    QTest::newRow("a dictionary on a full disk") << QStringList{"make", "%csv", "%o", "--replace"} << false
                                                 << "cardivex-dict: The file \"%o\" cannot be written";
    // Only the output path needs to appear in the message.
    QTest::newRow("a CSV on a full disk") << QStringList{"dump", "%ours", "--out", "%o"} << false << "%o";
    QTest::newRow("a dictionary to a full standard output")
        << QStringList{"make", "%csv", "-"} << true
        << "cardivex-dict: the dictionary cannot be written to standard output: No space left on device";
    QTest::newRow("a CSV to a full standard output")
        << QStringList{"dump", "%ours"} << true
        << "cardivex-dict: the CSV cannot be written to standard output: No space left on device";
    QTest::newRow("a report to a full standard output")
        << QStringList{"tables", "%ours"} << true
        << "cardivex-dict: the report cannot be written to standard output: No space left on device";
}

// A write that fails is a failure: the earlier file stays as it was, and nothing is left behind.
void TestTool::neverWritesHalfAFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, toFullDevice);
    QFETCH(QString, error);
    const SmallDisk disk;
    // Only the full-disk rows need the mounted disk; the /dev/full rows run without it.
    if (!toFullDevice)
        SKIP_UNLESS_MOUNTED(disk);
    std::vector<DictionaryRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({QStringLiteral("Keyword %1").arg(i), QStringLiteral("https://example.org/%1").arg(i), {}});
    QVERIFY(writeFile(path("in.csv"), WriteDictionaryCsv(rows)));
    QVERIFY(CreateDictionaryFile(path("ours.dll"), rows));
    const QString out = disk.filePath("out");
    const QByteArray earlier = "the earlier file";
    // The earlier content is what a failed write must leave untouched.
    if (disk.mounted())
        QVERIFY(writeFile(out, earlier));
    arguments.replaceInStrings("%csv", path("in.csv")).replaceInStrings("%ours", path("ours.dll"));
    // %o goes last, for the same reason as in readsStandardInputAndWritesStandardOutput: "%ours"
    // begins with "%o".
    arguments.replaceInStrings("%o", out);

    const ToolRun run =
        runTool(arguments, {QByteArray(), temporaryFolder(), toFullDevice ? QStringLiteral("/dev/full") : QString()});
    QCOMPARE(run.exitCode, 1);
    const QString said = QString::fromLocal8Bit(run.err);
    // The error template's %o is replaced by the disk path before the search.
    QVERIFY2(said.contains(QString(error).replace("%o", out)), run.err.constData());
    if (disk.mounted()) {
        // The earlier file keeps its bytes, and "out" is the only entry on the disk, so no
        // half-written temporary file remains beside it.
        QCOMPARE(readFile(out), earlier);
        QCOMPARE(entriesOf(disk.path()), QStringList{"out"});
    }
    QCOMPARE(entriesOf(temporaryFolder()), QStringList());
}

void TestTool::linksReport_data()
{
    // Paths on the test's server, or complete addresses; "%closed%" is a port where nothing listens.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // in the report, with %server% for the server's address

    // A page that refuses HEAD is still reported alive, since the tool then asks with GET.
    QTest::newRow("alive, HEAD refused") << QStringList{"/page", "/refuses-head"} << QStringList{} << 0
                                         << QStringList{"checked 2 links: 0 dead, 0 redirected, 0 slow"};
    // Keys are "Key n" with n the row's index, so the first row reads "(Key 0)". A redirect is
    // listed as the old address followed by where it led.
    QTest::newRow("redirect followed") << QStringList{"/old"} << QStringList{} << 0
                                       << QStringList{"redirected: 1", "  %server%/old (Key 0) -> %server%/page",
                                                      "checked 1 links: 0 dead, 1 redirected, 0 slow"};
    QTest::newRow("dead page") << QStringList{"/page", "/gone"} << QStringList{} << 1
                               << QStringList{"dead: 1", "  %server%/gone (Key 1): HTTP 404",
                                              "checked 2 links: 1 dead, 0 redirected, 0 slow"};
    // A redirect that ends on a 404 counts as dead, under the address in the dictionary.
    QTest::newRow("redirect to a dead page")
        << QStringList{"/to-gone"} << QStringList{} << 1 << QStringList{"  %server%/to-gone (Key 0): HTTP 404"};
    QTest::newRow("no answer in time") << QStringList{"/hanging"} << QStringList{"--timeout", "0.5"} << 1
                                       << QStringList{"  %server%/hanging (Key 0): no answer within 0.5 s"};
    // The server delays /slow longer than the 0.3-second threshold, so the page counts as slow but
    // not dead.
    QTest::newRow("slow") << QStringList{"/slow"} << QStringList{"--slow", "0.3"} << 0
                          << QStringList{"slow (over 0.3 s): 1", "checked 1 links: 0 dead, 0 redirected, 1 slow"};
    QTest::newRow("not a web address") << QStringList{"ftp://example.org/x"} << QStringList{} << 1
                                       << QStringList{"  ftp://example.org/x (Key 0): not an http(s) address"};
    // A refused connection counts as a dead link.
    QTest::newRow("nothing listening") << QStringList{"%closed%"} << QStringList{} << 1 << QStringList{"dead: 1"};
    QTest::newRow("one at a time") << QStringList{"/page", "/gone", "/old", "/refuses-head"}
                                   << QStringList{"--parallel", "1"} << 1
                                   << QStringList{"checked 4 links: 1 dead, 1 redirected, 0 slow"};
    // Two rows with the same address make one check: the summary says 1 link.
    QTest::newRow("a shared link is checked once") << QStringList{"/page", "/page"} << QStringList{} << 0
                                                   << QStringList{"checked 1 links: 0 dead, 0 redirected, 0 slow"};
}

void TestTool::linksReport()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    HttpServer server;
    server.setTitledPage("/page", "A page");
    server.setTitledPage("/refuses-head", "No HEAD here");
    server.setRefusingHead("/refuses-head");
    server.setRedirect("/old", server.url("/page"));
    server.setRedirect("/to-gone", server.url("/gone"));
    server.setHanging("/hanging");
    server.setTitledPage("/slow", "Slow");
    server.setDelayed("/slow", 700);

    // Kept for the whole run, so the port stays bound and refused while the tool checks it.
    const ClosedAddress closed;
    QByteArray csv = "Key,Link\n";
    for (int i = 0; i < links.size(); ++i) {
        // Row i gets the key "Key i", which the report's "(Key i)" lines refer to.
        QString link = links[i] == "%closed%" ? closed.url() : links[i];
        // A path is joined to the server's address; complete addresses, ftp ones included, are
        // kept as given.
        if (link.startsWith('/'))
            link = server.url(link);
        csv += QStringLiteral("Key %1,%2\n").arg(i).arg(link).toUtf8();
    }
    QVERIFY(writeFile(path("links.csv"), csv));

    // runToolServing keeps this thread's event loop running, so the server can answer while the
    // tool checks.
    const ToolRun run = runToolServing(QStringList{"links", path("links.csv")} + options);
    QCOMPARE(run.exitCode, exitCode);
    // Each expected line must equal a whole line of the report, not just appear inside one.
    const QStringList report = QString::fromUtf8(run.out).split('\n');
    for (QString line : lines) {
        line.replace("%server%", server.address());
        QVERIFY2(report.contains(line), qPrintable(QStringLiteral("no line \"%1\" in:\n%2").arg(line, run.out)));
    }
    // Progress is for a terminal; a pipe gets none.
    QVERIFY2(!run.err.contains("checked"), run.err.constData());
}

void TestTool::linksAskHeadFirstThenGet()
{
    HttpServer server;
    server.setTitledPage("/page", "A page");
    server.setTitledPage("/refuses-head", "No HEAD here");
    server.setRefusingHead("/refuses-head");
    QVERIFY(writeFile(
        path("links.csv"),
        QStringLiteral("Key,Link\nA,%1\nB,%2\n").arg(server.url("/page"), server.url("/refuses-head")).toUtf8()));
    QCOMPARE(runToolServing({"links", path("links.csv")}).exitCode, 0);

    // Lists the methods of the requests the server received for one path, in the order they
    // arrived.
    const auto methods = [&server](const QString& path) {
        QByteArrayList seen;
        for (const HttpRequest& request : server.requestsTo(path))
            seen << request.method;
        return seen;
    };
    // A page that answers HEAD gets no GET.
    QCOMPARE(methods("/page"), QByteArrayList{"HEAD"});
    // A refused HEAD is followed by exactly one GET.
    QCOMPARE(methods("/refuses-head"), (QByteArrayList{"HEAD", "GET"}));
}

CARDIVEX_CORE_TEST_MAIN(TestTool)
#include "test_tool.moc"
