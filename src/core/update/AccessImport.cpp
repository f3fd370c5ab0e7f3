#include "core/update/AccessImport.h"

#include "core/platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString ImporterName = QStringLiteral("cardivex-dict");
const QString ToolPrefix = QStringLiteral("cardivex-dict: ");

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString unreadable(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, reason);
}

// The tool's refusal is the last line of its error output, after libmdb's own warnings; empty when
// the last line is not the tool's (a sanitizer's report of a fault, say).
QString toolMessage(const QString& errorFile)
{
    QFile file(errorFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    return last.startsWith(ToolPrefix) ? last.mid(ToolPrefix.size()) : QString();
}

} // namespace

QString AccessImporterPath()
{
    const QString beside = QDir(runtime::applicationDirectory()).filePath(ImporterName);
    if (isProgram(beside))
        return beside;
    const QString installed = QDir(QStringLiteral(CARDIVEX_INSTALL_BINDIR)).filePath(ImporterName);
    return isProgram(installed) ? installed : QString();
}

Status ImportAccessFile(const QString& access, const QString& ours, std::chrono::milliseconds limit)
{
    const QString importer = AccessImporterPath();
    if (importer.isEmpty())
        return Status::failure(unreadable(
            access, QStringLiteral("the Access reader %1 is not installed beside the program.").arg(ImporterName)));
    // The child's messages go to a file, not a pipe: a reader that writes a great deal must never
    // stall on a full pipe and look hung.
    QTemporaryDir folder;
    const QString errors = folder.filePath(QStringLiteral("errors.txt"));
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(errors);
    child.start(importer, {QStringLiteral("import"), access, ours});
    if (!child.waitForStarted())
        return Status::failure(
            unreadable(access, QStringLiteral("the Access reader %1 cannot be started.").arg(importer)));
    if (!child.waitForFinished(int(limit.count()))) {
        child.kill();
        child.waitForFinished();
        return Status::failure(unreadable(
            access,
            QStringLiteral("reading it took longer than %1 seconds, so it was stopped.").arg(limit.count() / 1000.0)));
    }
    const QString message = child.exitStatus() == QProcess::NormalExit ? toolMessage(errors) : QString();
    if (child.exitStatus() == QProcess::CrashExit || (child.exitCode() != 0 && message.isEmpty()))
        return Status::failure(unreadable(access, QStringLiteral("the Access reader stopped on it (it is damaged).")));
    if (child.exitCode() != 0)
        return Status::failure(message);
    return Status::success();
}
