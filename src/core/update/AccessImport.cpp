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

// The tool's last line on its error output is its message; libmdb's own warnings come before it.
QString lastMessage(const QString& errorFile)
{
    QFile file(errorFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    if (last.startsWith(ToolPrefix))
        last.remove(0, ToolPrefix.size());
    return last;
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
        return Status::failure(unreadable(access, QStringLiteral("the Access reader %1 cannot be started.").arg(importer)));
    if (!child.waitForFinished(int(limit.count()))) {
        child.kill();
        child.waitForFinished();
        return Status::failure(unreadable(
            access, QStringLiteral("reading it took longer than %1 seconds, so it was stopped.").arg(limit.count() / 1000.0)));
    }
    if (child.exitStatus() == QProcess::CrashExit)
        return Status::failure(unreadable(access, QStringLiteral("the Access reader stopped on it (it is damaged).")));
    if (child.exitCode() != 0) {
        const QString message = lastMessage(errors);
        return Status::failure(message.isEmpty() ? unreadable(access, QStringLiteral("the Access reader refused it."))
                                                 : message);
    }
    return Status::success();
}
