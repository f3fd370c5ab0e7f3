/*
 * Reports on a file for the check and tables commands. runCheck readies the first operand through
 * PrepareCommandInput and then takes one of two paths: a file that IsAccessFile accepts goes to
 * checkAccess, which prints the format and password and counts the marked rows of table tarot
 * itself; any other file is opened read-only as a dictionary and judged by JudgeUpdateFile. Both
 * paths end with the same five lines about table tarot, in the same order. runTables prints each
 * name from ListTables on a line of its own. Each step that fails returns its Status at once, so
 * lines already printed stay printed.
 */
#include "InspectCommands.h"

#include "TableList.h"

#include "core/access/AccessFile.h"
#include "core/dictionary/modDB.h"
#include "core/update/DictionaryMerge.h"

#include <algorithm>
#include <vector>

namespace {

// The program's own verdict on the file as an update file, with its reason.
QString updateFileVerdictText(const UpdateFileVerdict& verdict)
{
    // The refusal alone decides the answer; its reason text comes from the verdict, so this
    // function adds only the "no" or "yes" wording.
    if (verdict.refusal())
        return QStringLiteral("no (%1)").arg(verdict.refusalReason());
    return QStringLiteral("yes (every row carries the marker)");
}

// AccessPassword::Other leaves the switch through its break, so the return after the switch covers
// it and any value the switch does not list.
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
    // The header is read and printed before the table, so a file whose tarot table cannot be read
    // still shows its format and password before the failure is returned.
    AccessHeader header;
    if (Status read = ReadAccessFileHeader(path, header); !read)
        return read;
    PrintLine(stdout, QStringLiteral("format: Access, ") + JetFormatName(header.format));
    PrintLine(stdout, QStringLiteral("database password: ") + passwordText(ClassifyAccessPassword(header.password)));
    AccessTable table;
    // ReadAccessTable is used here only for the column names; the rows come from
    // ReadAccessDictionary below, which reads the same path a second time.
    if (Status read = ReadAccessTable(path, QStringLiteral("tarot"), table); !read)
        return read;
    std::vector<DictionaryRow> rows;
    if (Status read = ReadAccessDictionary(path, rows); !read)
        return read;
    UpdateFileVerdict verdict;
    // The verdict is filled in by hand from these counts, since this path has no Recordset for
    // JudgeUpdateFile.
    verdict.hasMarkerColumn = true;
    verdict.rows = qsizetype(rows.size());
    // A row counts only when Names equals the marker exactly; a NULL Names, or the marker with
    // other text around it, does not count.
    verdict.markedRows =
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.Names == UpdateMarker; });
    PrintLine(stdout, QStringLiteral("table tarot: present"));
    PrintLine(stdout, QStringLiteral("columns: ") + table.columns.join(QLatin1String(", ")));
    PrintLine(stdout, QStringLiteral("rows: %1").arg(verdict.rows));
    PrintLine(stdout, QStringLiteral("rows marked \"%1\": %2").arg(UpdateMarker).arg(verdict.markedRows));
    PrintLine(stdout, QStringLiteral("update file: ") + updateFileVerdictText(verdict));
    return Status::success();
}

} // namespace

Status runCheck(const Invocation& invocation)
{
    if (Status ready = PrepareCommandInput(invocation); !ready)
        return ready;
    // An Access file never reaches OpenDictionary; its report comes wholly from checkAccess.
    if (IsAccessFile(invocation.operands[0]))
        return checkAccess(invocation.operands[0]);
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, invocation.operands[0], OpenMode::ReadOnly); !opened)
        return opened;
    Recordset& rows = *dictionary.rows;
    const UpdateFileVerdict verdict = JudgeUpdateFile(rows);
    PrintLine(stdout, QStringLiteral("table tarot: present"));
    PrintLine(stdout, QStringLiteral("columns: ") + rows.columns().join(QLatin1String(", ")));
    // Here the row count comes from the recordset's RecordCount, while the Access path prints the
    // number of rows read into memory.
    PrintLine(stdout, QStringLiteral("rows: %1").arg(rows.RecordCount()));
    PrintLine(stdout, QStringLiteral("rows marked \"%1\": %2").arg(UpdateMarker).arg(verdict.markedRows));
    PrintLine(stdout, QStringLiteral("update file: ") + updateFileVerdictText(verdict));
    return Status::success();
}

Status runTables(const Invocation& invocation)
{
    if (Status ready = PrepareCommandInput(invocation); !ready)
        return ready;
    QStringList tables;
    // ListTables chooses the Access reader or the SQLite query, so this command works on both
    // kinds of file.
    if (Status listed = ListTables(invocation.operands[0], tables); !listed)
        return listed;
    for (const QString& table : tables)
        PrintLine(stdout, table);
    return Status::success();
}
