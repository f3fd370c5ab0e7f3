// cardivex-dict: makes dictionary and update files from CSV, dumps them back to CSV, and checks them.

#include "Csv.h"

#include "dictionary/DictionaryFile.h"
#include "dictionary/modDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr char Usage[] = R"(Usage: cardivex-dict COMMAND ARGUMENTS

Makes, dumps and checks Cardivex dictionary and update files.

  make <csv> <out> [--names TEXT] [--replace]
      Make a dictionary file from CSV whose header is Key,Link or Key,Link,Names.
      --names TEXT  put TEXT in Names on every row, in place of any Names column
      --replace     overwrite <out> when it exists
  update <csv> <out> [--replace]
      Make an update file: as make, with "astro" in Names on every row.
  dump <file> [--out <csv>]
      Write the file's rows as CSV with the header Key,Link,Names, to standard
      output or to <csv>.
  check <file>
      Open the file and report its table, columns, rows, and how many rows
      carry the update marker "astro".
  --help
      Show this text.

CSV is read and written as RFC 4180 text in UTF-8 (a byte order mark and CRLF
line ends are accepted). An empty unquoted field stands for NULL, a quoted
empty field ("") for an empty text.

Exit status: 0 on success, 1 when the work fails, 2 on a usage error.
)";

const QString NamesOption = QStringLiteral("--names");
const QString OutOption = QStringLiteral("--out");
const QString ReplaceOption = QStringLiteral("--replace");

struct Invocation {
    QStringList operands;
    std::optional<QString> names;
    std::optional<QString> out;
    bool replace = false;
};

struct Command {
    QString name;
    QString synopsis;
    qsizetype operandCount;
    QStringList options;
    Status (*run)(const Invocation&);
};

void printLine(FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

Status readCsvRows(const QString& path, std::vector<DictionaryRow>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
    if (Status parsed = ParseDictionaryCsv(file.readAll(), rows); !parsed)
        return Status::failure(path + QStringLiteral(": ") + parsed.error());
    return Status::success();
}

// Reads the CSV before touching the output, so a bad CSV never costs an existing file.
Status makeFile(const Invocation& invocation, const std::optional<QString>& names)
{
    std::vector<DictionaryRow> rows;
    if (Status read = readCsvRows(invocation.operands[0], rows); !read)
        return read;
    if (names) {
        for (DictionaryRow& row : rows)
            row.Names = names;
    }
    const QString& out = invocation.operands[1];
    if (QFileInfo::exists(out) && !invocation.replace)
        return Status::failure(QStringLiteral("%1 exists already (add --replace to overwrite it)").arg(out));
    FileLayout layout;
    layout.replace = invocation.replace;
    if (Status made = CreateDictionaryFile(out, rows, layout); !made) {
        // A half-written file would open as a dictionary with rows missing.
        QFile::remove(out);
        return made;
    }
    return Status::success();
}

Status runMake(const Invocation& invocation) { return makeFile(invocation, invocation.names); }

Status runUpdate(const Invocation& invocation) { return makeFile(invocation, UpdateMarker); }

Status writeFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return Status::failure(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
    return Status::success();
}

Status runDump(const Invocation& invocation)
{
    std::vector<DictionaryRow> rows;
    if (Status read = ReadDictionaryFile(invocation.operands[0], rows); !read)
        return read;
    const QByteArray csv = WriteDictionaryCsv(rows);
    if (invocation.out)
        return writeFile(*invocation.out, csv);
    if (std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout) != size_t(csv.size()) || std::fflush(stdout) != 0)
        return Status::failure(QStringLiteral("the CSV cannot be written to standard output"));
    return Status::success();
}

qsizetype countMarkedRows(Recordset& rows)
{
    qsizetype marked = 0;
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    for (qsizetype i = 0; i < rows.RecordCount(); ++i, rows.MoveNext()) {
        if (rows.field(QStringLiteral("Names")) == UpdateMarker)
            ++marked;
    }
    return marked;
}

// The program takes an update file only when every row carries the marker, and has nothing to
// merge from one without rows.
QString updateFileVerdict(const Recordset& rows, qsizetype marked)
{
    if (!rows.hasColumn(QStringLiteral("Names")))
        return QStringLiteral("no (no Names column)");
    if (rows.RecordCount() == 0)
        return QStringLiteral("no (no rows)");
    if (marked < rows.RecordCount())
        return QStringLiteral("no (rows without the marker: %1)").arg(rows.RecordCount() - marked);
    return QStringLiteral("yes (every row carries the marker)");
}

Status runCheck(const Invocation& invocation)
{
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, invocation.operands[0], OpenMode::ReadOnly); !opened)
        return opened;
    Recordset& rows = *dictionary.rows;
    const qsizetype marked = countMarkedRows(rows);
    printLine(stdout, QStringLiteral("table tarot: present"));
    printLine(stdout, QStringLiteral("columns: ") + rows.columns().join(QLatin1String(", ")));
    printLine(stdout, QStringLiteral("rows: %1").arg(rows.RecordCount()));
    printLine(stdout, QStringLiteral("rows marked \"%1\": %2").arg(UpdateMarker).arg(marked));
    printLine(stdout, QStringLiteral("update file: ") + updateFileVerdict(rows, marked));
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
        {QStringLiteral("dump"), QStringLiteral("dump <file> [--out <csv>]"), 1, {OutOption}, runDump},
        {QStringLiteral("check"), QStringLiteral("check <file>"), 1, {}, runCheck},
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
    const QString& value = arguments[++i];
    (option == NamesOption ? invocation.names : invocation.out) = value;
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
    printLine(stderr, QStringLiteral("cardivex-dict: %1 (see cardivex-dict --help)").arg(message));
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
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const Command* command = findCommand(arguments.front());
    if (!command)
        return usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.front()));
    Invocation invocation;
    if (Status parsed = parseArguments(*command, arguments.mid(1), invocation); !parsed)
        return usageError(parsed.error());
    if (Status done = command->run(invocation); !done) {
        printLine(stderr, QStringLiteral("cardivex-dict: ") + done.error());
        return ExitFailure;
    }
    return 0;
}
