// cardivex-dict: makes dictionary and update files from CSV or from Access files, dumps them back to
// CSV, and checks them.

#include "Csv.h"
#include "InputFile.h"
#include "LinkCheck.h"

#include "core/access/AccessFile.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"
#include "core/platform/keptfile.h"
#include "core/update/DictionaryMerge.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Distinct from ExitUsage, so a script can tell work that failed from a command line that was
// wrong, as the usage text states.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Printed verbatim for --help; the synopses in commands() repeat its lines and have to be kept in
// step with it.
constexpr char Usage[] = R"(Usage: cardivex-dict COMMAND ARGUMENTS

Makes, dumps and checks Cardivex dictionary and update files, and reads Access
(Jet 3 and Jet 4 .mdb) files.

  make <csv> <out> [--names TEXT] [--replace]
      Make a dictionary file from CSV whose header is Key,Link or Key,Link,Names.
      --names TEXT  put TEXT in Names on every row, in place of any Names column
      --replace     overwrite <out> when it exists
  update <csv> <out> [--replace]
      Make an update file: as make, with "astro" in Names on every row.
  import <mdb> <out> [--replace] [--time-limit SECONDS]
      Make a dictionary file from table tarot of an Access file: every row in
      table order, Key, Link and Names as text, NULL kept as NULL, other
      columns left out (a table without Names gives NULL Names).
  dump <file> [--out <csv>] [--table NAME] [--time-limit SECONDS]
      Write the file's rows as CSV with the header Key,Link,Names, to standard
      output or to <csv>. An Access file is told apart by its header.
      --table NAME  an Access file's table NAME, with its own columns
  check <file> [--time-limit SECONDS]
      Open the file and report its table, columns, rows, and how many rows
      carry the update marker "astro". For an Access file, also its format
      and whether it has no password, the dictionary's, or another one.
  links <file> [--parallel N] [--timeout SECONDS] [--slow SECONDS]
      Request every Link of a dictionary, update or CSV file (a name ending
      in .csv): HEAD first, GET where HEAD is refused, redirects followed.
      Reports dead, redirected and slow links; exit status 1 when any is dead.
      --parallel N       requests at once (default 8)
      --timeout SECONDS  give up on a silent request (default 10)
      --slow SECONDS     report links slower than this (default 3)
  --help
      Show this text.
  --version
      Show the version.

CSV is read and written as RFC 4180 text in UTF-8 (a byte order mark and CRLF
line ends are accepted). An empty unquoted field stands for NULL, a quoted
empty field ("") for an empty text.

Access files are only read, never written; one with a database password
other than the dictionary's is refused. Reading one stops, as a failure, past
--time-limit seconds of processor time (30 by default), 1 GiB of memory, or
1 MiB of warnings from the Access reader. import, dump and check read regular
files only, never a pipe, a device or a folder.

make and update warn about rows with an empty Key or a Link that is not an
http(s) address, and make the file all the same.

Exit status: 0 on success, 1 when the work fails, 2 on a usage error.
)";

// These exact spellings are what parseArguments matches against each command's option list, and
// readOption tells --replace apart from the options that take a value.
const QString NamesOption = QStringLiteral("--names");
const QString OutOption = QStringLiteral("--out");
const QString ReplaceOption = QStringLiteral("--replace");
const QString ParallelOption = QStringLiteral("--parallel");
const QString TimeoutOption = QStringLiteral("--timeout");
const QString SlowOption = QStringLiteral("--slow");
const QString TableOption = QStringLiteral("--table");
const QString TimeLimitOption = QStringLiteral("--time-limit");

// A value given twice keeps the later one, since QHash::insert replaces an existing key.
struct Invocation {
    QStringList operands;
    QHash<QString, QString> values; // option -> value, for the options that take one
    bool replace = false;

    std::optional<QString> value(const QString& option) const
    {
        const auto found = values.constFind(option);
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};

// operandCount is the exact number of operands parseArguments requires; options lists the only
// options the command accepts.
struct Command {
    QString name;
    QString synopsis;
    qsizetype operandCount;
    QStringList options;
    Status (*run)(const Invocation&);
};

// Converted to the locale's 8-bit encoding, so text the locale cannot represent may not print as
// written.
void printLine(FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

// The whole file is read into memory before parsing; a parse error is prefixed with the path so
// the message names the file.
Status readCsvRows(const QString& path, std::vector<DictionaryRow>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
    if (Status parsed = ParseDictionaryCsv(file.readAll(), rows); !parsed)
        return Status::failure(path + QStringLiteral(": ") + parsed.error());
    return Status::success();
}

// Rows the program would list but cannot show: a keyword with no text, or a Link that the
// browser refuses.
void warnAboutRows(const QString& csv, const std::vector<DictionaryRow>& rows)
{
    // Rows are numbered from 1 in the order of the parsed list.
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("cardivex-dict: warning: %1: row %2: ").arg(csv).arg(i + 1);
        // A NULL Key and one made only of blanks are both reported as empty.
        if (!rows[i].Key || rows[i].Key->trimmed().isEmpty())
            printLine(stderr, where + QStringLiteral("empty Key"));
        // A NULL Link is checked and shown as empty text, so it is warned about as Link "".
        if (!IsWebAddress(rows[i].Link.value_or(QString())))
            printLine(
                stderr,
                where + QStringLiteral("Link \"%1\" is not an http(s) address").arg(rows[i].Link.value_or(QString())));
    }
}

// Writes `rows` as a new file at the invocation's output.
Status writeRows(const Invocation& invocation, const std::vector<DictionaryRow>& rows)
{
    // The second operand is the output; when it exists and --replace is absent, the command fails
    // before anything is written.
    const QString& out = invocation.operands[1];
    if (QFileInfo::exists(out) && !invocation.replace)
        return Status::failure(QStringLiteral("%1 exists already (add --replace to overwrite it)").arg(out));
    FileLayout layout;
    layout.replace = invocation.replace;
    // Whole or not at all: a file that cannot be finished leaves the earlier one as it was.
    return CreateDictionaryFile(out, rows, layout);
}

// Reads the CSV before touching the output, so a bad CSV never costs an existing file.
Status makeFile(const Invocation& invocation, const std::optional<QString>& names)
{
    std::vector<DictionaryRow> rows;
    if (Status read = readCsvRows(invocation.operands[0], rows); !read)
        return read;
    warnAboutRows(invocation.operands[0], rows);
    // With --names every row's Names is overwritten, NULLs included; without it, the CSV's own
    // Names are kept as read.
    if (names) {
        for (DictionaryRow& row : rows)
            row.Names = names;
    }
    return writeRows(invocation, rows);
}

// Tells a missing file apart from one that is there but not an Access file, so the message fits
// the case.
Status notAccess(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Status::failure(QStringLiteral("The file \"%1\" does not exist.").arg(path));
    return Status::failure(QStringLiteral("The file \"%1\" is not an Access file.").arg(path));
}

// The whole Access file is read before the output is touched.
Status runImport(const Invocation& invocation)
{
    const QString& source = invocation.operands[0];
    // The input is readied, as a regular file under the reader's limits, before IsAccessFile reads
    // its header.
    if (Status ready = PrepareInputFile(source, invocation.value(TimeLimitOption)); !ready)
        return ready;
    if (!IsAccessFile(source))
        return notAccess(source);
    std::vector<DictionaryRow> rows;
    if (Status read = ReadAccessDictionary(source, rows); !read)
        return read;
    return writeRows(invocation, rows);
}

// When --names is not given the optional is empty, and makeFile leaves Names as the CSV has them.
Status runMake(const Invocation& invocation) { return makeFile(invocation, invocation.value(NamesOption)); }

// An update file is a made file with the marker in Names on every row.
Status runUpdate(const Invocation& invocation) { return makeFile(invocation, UpdateMarker); }

// Table tarot of our files and of Access files, or any table of an Access file.
Status dumpCsv(const Invocation& invocation, QByteArray& csv)
{
    const QString& path = invocation.operands[0];
    if (Status ready = PrepareInputFile(path, invocation.value(TimeLimitOption)); !ready)
        return ready;
    const std::optional<QString> table = invocation.value(TableOption);
    // With --table only an Access file is accepted, and the CSV carries that table's own columns;
    // without it the rows go through WriteDictionaryCsv with the header Key,Link,Names.
    if (table) {
        if (!IsAccessFile(path))
            return Status::failure(QStringLiteral("--table reads Access files only: ") + notAccess(path).error());
        AccessTable read;
        if (Status status = ReadAccessTable(path, *table, read); !status)
            return status;
        csv = WriteCsv(read.columns, read.rows);
        return Status::success();
    }
    std::vector<DictionaryRow> rows;
    // A file that is not Access is read as one of the program's own dictionary files.
    const Status read = IsAccessFile(path) ? ReadAccessDictionary(path, rows) : ReadDictionaryFile(path, rows);
    // `csv` is filled only on success, so a failed read leaves the caller's buffer empty.
    if (read)
        csv = WriteDictionaryCsv(rows);
    return read;
}

Status runDump(const Invocation& invocation)
{
    QByteArray csv;
    if (Status read = dumpCsv(invocation, csv); !read)
        return read;
    // With --out the CSV goes through keptfile, which writes the file whole or not at all.
    if (const std::optional<QString> out = invocation.value(OutOption))
        return keptfile::Write(*out, csv, keptfile::Kind::Output);
    // A short write or a failed flush, such as on a closed pipe, makes the command fail.
    if (std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout) != size_t(csv.size()) || std::fflush(stdout) != 0)
        return Status::failure(QStringLiteral("the CSV cannot be written to standard output"));
    return Status::success();
}

// The program's own verdict on the file as an update file, with its reason.
QString updateFileVerdictText(const UpdateFileVerdict& verdict)
{
    // The refusal alone decides the answer; the reason text comes from the verdict.
    if (verdict.refusal())
        return QStringLiteral("no (%1)").arg(verdict.refusalReason());
    return QStringLiteral("yes (every row carries the marker)");
}

// AccessPassword::Other leaves the switch through its break, so the final return covers it and any
// value the switch does not list.
QString passwordText(AccessPassword password)
{
    switch (password) {
    case AccessPassword::None:
        return QStringLiteral("none (opens with any)");
    case AccessPassword::Product:
        return QStringLiteral("the dictionary's");
    case AccessPassword::Other:
        break;
    }
    return QStringLiteral("another (the program refuses the file)");
}

// The format and the password, then what the program reads from table tarot: the rows of the
// dictionary the import makes, whose Names column is always there.
Status checkAccess(const QString& path)
{
    // Format and password are printed before table tarot is read, so they appear even when that
    // read fails.
    AccessHeader header;
    if (Status read = ReadAccessFileHeader(path, header); !read)
        return read;
    printLine(stdout, QStringLiteral("format: Access, ") + JetFormatName(header.format));
    printLine(stdout, QStringLiteral("database password: ") + passwordText(ClassifyAccessPassword(header.password)));
    AccessTable table;
    // Used here only for the column names; the rows come from ReadAccessDictionary, which reads
    // the same path again.
    if (Status read = ReadAccessTable(path, QStringLiteral("tarot"), table); !read)
        return read;
    std::vector<DictionaryRow> rows;
    if (Status read = ReadAccessDictionary(path, rows); !read)
        return read;
    UpdateFileVerdict verdict;
    verdict.hasMarkerColumn = true;
    verdict.rows = qsizetype(rows.size());
    // Only an exact match with the marker counts; a NULL Names never does.
    verdict.markedRows =
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.Names == UpdateMarker; });
    printLine(stdout, QStringLiteral("table tarot: present"));
    printLine(stdout, QStringLiteral("columns: ") + table.columns.join(QLatin1String(", ")));
    printLine(stdout, QStringLiteral("rows: %1").arg(verdict.rows));
    printLine(stdout, QStringLiteral("rows marked \"%1\": %2").arg(UpdateMarker).arg(verdict.markedRows));
    printLine(stdout, QStringLiteral("update file: ") + updateFileVerdictText(verdict));
    return Status::success();
}

Status runCheck(const Invocation& invocation)
{
    // The Access check runs only after the input has been readied as a regular file.
    if (Status ready = PrepareInputFile(invocation.operands[0], invocation.value(TimeLimitOption)); !ready)
        return ready;
    if (IsAccessFile(invocation.operands[0]))
        return checkAccess(invocation.operands[0]);
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, invocation.operands[0], OpenMode::ReadOnly); !opened)
        return opened;
    Recordset& rows = *dictionary.rows;
    const UpdateFileVerdict verdict = JudgeUpdateFile(rows);
    printLine(stdout, QStringLiteral("table tarot: present"));
    printLine(stdout, QStringLiteral("columns: ") + rows.columns().join(QLatin1String(", ")));
    // The row count comes from the recordset's RecordCount rather than from the verdict.
    printLine(stdout, QStringLiteral("rows: %1").arg(rows.RecordCount()));
    printLine(stdout, QStringLiteral("rows marked \"%1\": %2").arg(UpdateMarker).arg(verdict.markedRows));
    printLine(stdout, QStringLiteral("update file: ") + updateFileVerdictText(verdict));
    return Status::success();
}

Status readLinkRows(const QString& path, std::vector<DictionaryRow>& rows)
{
    // The choice rests on the name alone, compared case-insensitively: "LIST.CSV" is read as CSV,
    // and any other name as a dictionary file, whatever it holds.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return readCsvRows(path, rows);
    return ReadDictionaryFile(path, rows);
}

// A whole number of seconds, or the default when the option is absent.
Status secondsOption(const Invocation& invocation, const QString& option, double fallback, double& seconds)
{
    // Fractional values such as "0.5" are accepted; text that is not a number, zero or a negative
    // value fails. The fallback is used only when the option is absent.
    const std::optional<QString> text = invocation.value(option);
    bool ok = true;
    seconds = text ? text->toDouble(&ok) : fallback;
    if (!ok || seconds <= 0)
        return Status::failure(QStringLiteral("%1 needs a number of seconds above 0").arg(option));
    return Status::success();
}

Status runLinks(const Invocation& invocation)
{
    LinkCheckOptions options;
    double timeout = 0, slowSeconds = 0;
    // The default goes through the same parse as a given value; "0", "-2" or "x" are refused.
    const QString parallel = invocation.value(ParallelOption).value_or(QStringLiteral("8"));
    bool parallelOk = false;
    options.parallel = parallel.toInt(&parallelOk);
    if (!parallelOk || options.parallel < 1)
        return Status::failure(QStringLiteral("--parallel needs a whole number above 0"));
    if (Status read = secondsOption(invocation, TimeoutOption, 10, timeout); !read)
        return read;
    if (Status read = secondsOption(invocation, SlowOption, 3, slowSeconds); !read)
        return read;
    // Seconds become milliseconds by truncation: 2.5 gives 2500 ms.
    options.timeoutMs = int(timeout * 1000);

    std::vector<DictionaryRow> rows;
    if (Status read = readLinkRows(invocation.operands[0], rows); !read)
        return read;
    // Progress is for a person watching; a log or a pipe gets the report alone.
    const bool onTerminal = isatty(fileno(stderr));
    LinkChecker checker(LinksOf(rows), options);
    // Each update overwrites the line with a carriage return, e.g. "checked 3 of 40 links".
    const std::vector<LinkResult> results = checker.run([onTerminal](qsizetype done, qsizetype total) {
        if (onTerminal)
            std::fprintf(stderr, "\rchecked %lld of %lld links", qlonglong(done), qlonglong(total));
    });
    // The closing newline is written only when progress was shown, which needs at least one
    // result.
    if (onTerminal && !results.empty())
        std::fputs("\n", stderr);
    const LinkReport report = ReportLinks(results, slowSeconds);
    for (const QString& line : report.lines)
        printLine(stdout, line);
    // Any dead link makes the command fail, so main exits with status 1 after printing the whole
    // report.
    if (report.dead > 0)
        return Status::failure(QStringLiteral("dead links found"));
    return Status::success();
}

const std::vector<Command>& commands()
{
    // Built once on first use; the order here is the order findCommand searches.
    static const std::vector<Command> list = {
        {QStringLiteral("make"),
         QStringLiteral("make <csv> <out> [--names TEXT] [--replace]"),
         2,
         {NamesOption, ReplaceOption},
         runMake},
        {QStringLiteral("update"), QStringLiteral("update <csv> <out> [--replace]"), 2, {ReplaceOption}, runUpdate},
        {QStringLiteral("import"),
         QStringLiteral("import <mdb> <out> [--replace] [--time-limit SECONDS]"),
         2,
         {ReplaceOption, TimeLimitOption},
         runImport},
        {QStringLiteral("dump"),
         QStringLiteral("dump <file> [--out <csv>] [--table NAME] [--time-limit SECONDS]"),
         1,
         {OutOption, TableOption, TimeLimitOption},
         runDump},
        {QStringLiteral("check"),
         QStringLiteral("check <file> [--time-limit SECONDS]"),
         1,
         {TimeLimitOption},
         runCheck},
        {QStringLiteral("links"),
         QStringLiteral("links <file> [--parallel N] [--timeout SECONDS] [--slow SECONDS]"),
         1,
         {ParallelOption, TimeoutOption, SlowOption},
         runLinks},
    };
    return list;
}

const Command* findCommand(const QString& name)
{
    // The command name has to match exactly, case included.
    for (const Command& command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

Status readOption(const QStringList& arguments, qsizetype& i, Invocation& invocation)
{
    const QString& option = arguments[i];
    // --replace is the only flag; every other option takes the next argument as its value.
    if (option == ReplaceOption) {
        invocation.replace = true;
        return Status::success();
    }
    // An option given as the last argument has no value to take, and the command line is refused.
    if (i + 1 >= arguments.size())
        return Status::failure(QStringLiteral("%1 needs a value").arg(option));
    // The value is taken as it stands, even when it starts with "--": "--names --replace" sets
    // Names to "--replace".
    invocation.values.insert(option, arguments[++i]);
    return Status::success();
}

// `arguments` follow the command name.
Status parseArguments(const Command& command, const QStringList& arguments, Invocation& invocation)
{
    // Anything that does not start with "--" counts as an operand, so "-" and "-x" are operands
    // too.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            invocation.operands << argument;
            continue;
        }
        // An option the command does not take is refused before the operands are counted.
        if (!command.options.contains(argument))
            return Status::failure(QStringLiteral("%1 takes no option %2").arg(command.name, argument));
        if (Status read = readOption(arguments, i, invocation); !read)
            return read;
    }
    // Too few or too many operands are both refused, and the message shows the command's synopsis.
    if (invocation.operands.size() != command.operandCount)
        return Status::failure(QStringLiteral("usage: cardivex-dict ") + command.synopsis);
    return Status::success();
}

int usageError(const QString& message)
{
    // Every usage error points to --help and yields exit status 2.
    printLine(stderr, QStringLiteral("cardivex-dict: %1 (see cardivex-dict --help)").arg(message));
    return ExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The program's own name is dropped, so the first element is the command.
    const QStringList arguments = application.arguments().mid(1);
    // --help or -h anywhere on the line wins, even after a command, e.g. "make a b --help" prints
    // the usage and makes nothing.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    // Checked after help, so a line holding both prints the usage; CARDIVEX_VERSION has to be a
    // string literal for the concatenation to compile.
    if (arguments.contains(QLatin1String("--version"))) {
        std::puts("cardivex-dict " CARDIVEX_VERSION);
        return 0;
    }
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    // Only the first argument can name the command; an option placed before it is taken as an
    // unknown command.
    const Command* command = findCommand(arguments.front());
    if (!command)
        return usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.front()));
    Invocation invocation;
    // The arguments after the command name are parsed against that command's option list and
    // operand count.
    if (Status parsed = parseArguments(*command, arguments.mid(1), invocation); !parsed)
        return usageError(parsed.error());
    // A failure of the work is printed with the tool's name in front and gives exit status 1.
    if (Status done = command->run(invocation); !done) {
        printLine(stderr, QStringLiteral("cardivex-dict: ") + done.error());
        return ExitFailure;
    }
    return 0;
}
