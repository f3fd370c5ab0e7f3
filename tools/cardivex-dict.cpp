// cardivex-dict: makes dictionary and update files from CSV or from Access files, dumps them back to
// CSV, and checks them.

#include "Csv.h"
#include "InputFile.h"
#include "InspectCommands.h"
#include "Invocation.h"
#include "LinkCheck.h"
#include "OutputFile.h"

#include "core/access/AccessFile.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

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
  tables <file> [--time-limit SECONDS]
      List the tables of an Access file or of a dictionary or update file,
      one name a line.
  links <file> [--parallel N] [--timeout SECONDS] [--slow SECONDS]
      Request every Link of a dictionary, update or CSV file (a name ending
      in .csv): HEAD first, GET where HEAD is refused, redirects followed.
      Reports dead, redirected and slow links; exit status 1 when any is dead.
      Standard input is read as a dictionary or update file, or else as CSV.
      --parallel N       requests at once (default 8)
      --timeout SECONDS  give up on a silent request (default 10)
      --slow SECONDS     report links slower than this (default 3)
  --help
      Show this text.
  --version
      Show the version.

A file named - is standard input (read whole, up to 256 MiB, into a private
temporary file) or, for the file a command makes, standard output: the
dictionary is made whole in a private temporary folder, then copied out.

CSV is read and written as RFC 4180 text in UTF-8 (a byte order mark and CRLF
line ends are accepted). An empty unquoted field stands for NULL, a quoted
empty field ("") for an empty text.

Access files are only read, never written; one with a database password
other than the dictionary's is refused. Reading one stops, as a failure, past
--time-limit seconds of processor time (30 by default), 1 GiB of memory, or
1 MiB of warnings from the Access reader. Yes/No values are written as 1 and
0, dates in ISO 8601 (1974-09-21, or 1974-09-21T13:45:00 with a time). import,
dump, check and tables read regular files only, never a pipe, a device or a
folder, unless named -.

make and update warn about rows with an empty Key or a Link that is not an
http(s) address, and make the file all the same.

Exit status: 0 on success, 1 when the work fails, 2 on a usage error.
)";

struct Command {
    QString name;
    QString synopsis;
    qsizetype operandCount;
    QStringList options;
    Status (*run)(const Invocation&);
};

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
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("cardivex-dict: warning: %1: row %2: ").arg(csv).arg(i + 1);
        if (!rows[i].Key || rows[i].Key->trimmed().isEmpty())
            PrintLine(stderr, where + QStringLiteral("empty Key"));
        if (!IsWebAddress(rows[i].Link.value_or(QString())))
            PrintLine(
                stderr,
                where + QStringLiteral("Link \"%1\" is not an http(s) address").arg(rows[i].Link.value_or(QString())));
    }
}

// Reads the CSV before touching the output, so a bad CSV never costs an existing file.
Status makeFile(const Invocation& invocation, const std::optional<QString>& names)
{
    std::vector<DictionaryRow> rows;
    if (Status read = readCsvRows(invocation.operands[0], rows); !read)
        return read;
    warnAboutRows(invocation.inputName, rows);
    if (names) {
        for (DictionaryRow& row : rows)
            row.Names = names;
    }
    return WriteDictionaryOutput(invocation.operands[1], invocation.replace, rows);
}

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
    if (Status ready = PrepareCommandInput(invocation); !ready)
        return ready;
    if (!IsAccessFile(source))
        return notAccess(source);
    std::vector<DictionaryRow> rows;
    if (Status read = ReadAccessDictionary(source, rows); !read)
        return read;
    return WriteDictionaryOutput(invocation.operands[1], invocation.replace, rows);
}

Status runMake(const Invocation& invocation) { return makeFile(invocation, invocation.value(NamesOption)); }

Status runUpdate(const Invocation& invocation) { return makeFile(invocation, UpdateMarker); }

// Table tarot of our files and of Access files, or any table of an Access file.
Status dumpCsv(const Invocation& invocation, QByteArray& csv)
{
    const QString& path = invocation.operands[0];
    if (Status ready = PrepareCommandInput(invocation); !ready)
        return ready;
    const std::optional<QString> table = invocation.value(TableOption);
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
    const Status read = IsAccessFile(path) ? ReadAccessDictionary(path, rows) : ReadDictionaryFile(path, rows);
    if (read)
        csv = WriteDictionaryCsv(rows);
    return read;
}

Status runDump(const Invocation& invocation)
{
    QByteArray csv;
    if (Status read = dumpCsv(invocation, csv); !read)
        return read;
    return WriteTextOutput(invocation.value(OutOption), csv);
}

// A named file is CSV by its name; standard input is a file of ours when it opens as one.
Status readLinkRows(const Invocation& invocation, std::vector<DictionaryRow>& rows)
{
    const QString& path = invocation.operands[0];
    if (path == invocation.inputName)
        return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? readCsvRows(path, rows)
                                                                         : ReadDictionaryFile(path, rows);
    if (ReadDictionaryFile(path, rows))
        return Status::success();
    return readCsvRows(path, rows);
}

// A whole number of seconds, or the default when the option is absent.
Status secondsOption(const Invocation& invocation, const QString& option, double fallback, double& seconds)
{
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
    const QString parallel = invocation.value(ParallelOption).value_or(QStringLiteral("8"));
    bool parallelOk = false;
    options.parallel = parallel.toInt(&parallelOk);
    if (!parallelOk || options.parallel < 1)
        return Status::failure(QStringLiteral("--parallel needs a whole number above 0"));
    if (Status read = secondsOption(invocation, TimeoutOption, 10, timeout); !read)
        return read;
    if (Status read = secondsOption(invocation, SlowOption, 3, slowSeconds); !read)
        return read;
    options.timeoutMs = int(timeout * 1000);

    std::vector<DictionaryRow> rows;
    if (Status read = readLinkRows(invocation, rows); !read)
        return read;
    // Progress is for a person watching; a log or a pipe gets the report alone.
    const bool onTerminal = isatty(fileno(stderr));
    LinkChecker checker(LinksOf(rows), options);
    const std::vector<LinkResult> results = checker.run([onTerminal](qsizetype done, qsizetype total) {
        if (onTerminal)
            std::fprintf(stderr, "\rchecked %lld of %lld links", qlonglong(done), qlonglong(total));
    });
    if (onTerminal && !results.empty())
        std::fputs("\n", stderr);
    const LinkReport report = ReportLinks(results, slowSeconds);
    for (const QString& line : report.lines)
        PrintLine(stdout, line);
    if (report.dead > 0)
        return Status::failure(QStringLiteral("dead links found"));
    return Status::success();
}

const std::vector<Command>& commands()
{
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
        {QStringLiteral("tables"),
         QStringLiteral("tables <file> [--time-limit SECONDS]"),
         1,
         {TimeLimitOption},
         runTables},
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
    for (const Command& command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

Status readOption(const QStringList& arguments, qsizetype& i, Invocation& invocation)
{
    const QString& option = arguments[i];
    if (option == ReplaceOption) {
        invocation.replace = true;
        return Status::success();
    }
    if (i + 1 >= arguments.size())
        return Status::failure(QStringLiteral("%1 needs a value").arg(option));
    invocation.values.insert(option, arguments[++i]);
    return Status::success();
}

// `arguments` follow the command name.
Status parseArguments(const Command& command, const QStringList& arguments, Invocation& invocation)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            invocation.operands << argument;
            continue;
        }
        if (!command.options.contains(argument))
            return Status::failure(QStringLiteral("%1 takes no option %2").arg(command.name, argument));
        if (Status read = readOption(arguments, i, invocation); !read)
            return read;
    }
    if (invocation.operands.size() != command.operandCount)
        return Status::failure(QStringLiteral("usage: cardivex-dict ") + command.synopsis);
    return Status::success();
}

int usageError(const QString& message)
{
    PrintLine(stderr, QStringLiteral("cardivex-dict: %1 (see cardivex-dict --help)").arg(message));
    return ExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (arguments.contains(QLatin1String("--version"))) {
        std::puts("cardivex-dict " CARDIVEX_VERSION);
        return 0;
    }
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const Command* command = findCommand(arguments.front());
    if (!command)
        return usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.front()));
    Invocation invocation;
    if (Status parsed = parseArguments(*command, arguments.mid(1), invocation); !parsed)
        return usageError(parsed.error());
    InputFile input;
    Status done = input.Take(invocation.operands[0]);
    if (done) {
        invocation.operands[0] = input.path();
        invocation.inputName = input.name();
        done = input.named(command->run(invocation));
    }
    if (done)
        done = FinishStandardOutput();
    if (!done) {
        PrintLine(stderr, QStringLiteral("cardivex-dict: ") + done.error());
        return ExitFailure;
    }
    return 0;
}
