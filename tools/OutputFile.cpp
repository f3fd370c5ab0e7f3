#include "OutputFile.h"

#include "core/platform/keptfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString StandardOutputOperand = QStringLiteral("-");

Status writeStandardOutput(const QByteArray& bytes, const QString& what)
{
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0 && !std::ferror(stdout))
        return Status::success();
    const QString reason = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("a write failed");
    return Status::failure(QStringLiteral("%1 cannot be written to standard output: %2").arg(what, reason));
}

// SQLite writes a file, never a stream: the dictionary is made whole in a folder of the user's
// alone, then copied out.
Status writeDictionaryToStandardOutput(const std::vector<DictionaryRow>& rows)
{
    const QString what = QStringLiteral("the dictionary");
    QTemporaryDir folder; // mode 0700, removed with what it holds
    if (!folder.isValid())
        return Status::failure(
            QStringLiteral("%1 cannot be made in a temporary folder: %2").arg(what, folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("out.dll"));
    if (Status made = CreateDictionaryFile(path, rows); !made)
        return Status::failure(QStringLiteral("%1 cannot be made for standard output: %2").arg(what, made.error()));
    QFile made(path);
    if (!made.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1 cannot be read back: %2").arg(what, made.errorString()));
    return writeStandardOutput(made.readAll(), what);
}

} // namespace

Status WriteTextOutput(const std::optional<QString>& out, const QByteArray& text)
{
    if (out && *out != StandardOutputOperand)
        return keptfile::Write(*out, text, keptfile::Kind::Output);
    return writeStandardOutput(text, QStringLiteral("the CSV"));
}

Status WriteDictionaryOutput(const QString& out, bool replace, const std::vector<DictionaryRow>& rows)
{
    if (out == StandardOutputOperand)
        return writeDictionaryToStandardOutput(rows);
    if (QFileInfo::exists(out) && !replace)
        return Status::failure(QStringLiteral("%1 exists already (add --replace to overwrite it)").arg(out));
    FileLayout layout;
    layout.replace = replace;
    // Whole or not at all: a file that cannot be finished leaves the earlier one as it was.
    return CreateDictionaryFile(out, rows, layout);
}

Status FinishStandardOutput() { return writeStandardOutput(QByteArray(), QStringLiteral("the report")); }
