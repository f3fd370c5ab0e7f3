#include "core/update/AccessImport.h"

#include "core/platform/runtime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <optional>

namespace {

const QString ImporterName = QStringLiteral("cardivex-dict");
const QString ToolPrefix = QStringLiteral("cardivex-dict: ");
// How often the wait for the child looks at the clock, the stop request and the error output.
constexpr int PollMs = 50;

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString unreadable(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, reason);
}

// The child's error output, counted as it comes; only its end is kept, where the tool's message is.
class ErrorOutput {
public:
    void take(const QByteArray& bytes)
    {
        m_total += bytes.size();
        m_end = (m_end + bytes).right(KeptBytes);
    }

    qint64 total() const { return m_total; }

    // The tool's refusal is the last line, after libmdb's own warnings; empty when the last line
    // is not the tool's (a sanitizer's report of a fault, say).
    QString toolMessage() const
    {
        const QStringList lines = QString::fromLocal8Bit(m_end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
        return last.startsWith(ToolPrefix) ? last.mid(ToolPrefix.size()) : QString();
    }

private:
    static constexpr qsizetype KeptBytes = 4096;
    qint64 m_total = 0;
    QByteArray m_end;
};

// Why the child must be stopped now, if it must.
std::optional<QString> reasonToStop(const QDeadlineTimer& deadline, std::chrono::milliseconds limit,
                                    const ErrorOutput& errors, const std::atomic<bool>* stop)
{
    if (stop && *stop)
        return QStringLiteral("reading it was cancelled.");
    if (deadline.hasExpired())
        return QStringLiteral("reading it took longer than %1 seconds, so it was stopped.").arg(limit.count() / 1000.0);
    if (errors.total() > AccessImportErrorOutputLimit)
        return QStringLiteral("the Access reader wrote more than %1 MiB of messages on it, so it was stopped.")
            .arg(AccessImportErrorOutputLimit >> 20);
    return std::nullopt;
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

Status ImportAccessFile(const QString& access, const QString& ours, std::chrono::milliseconds limit,
                        const std::atomic<bool>* stop)
{
    const QString importer = AccessImporterPath();
    if (importer.isEmpty())
        return Status::failure(unreadable(
            access, QStringLiteral("the Access reader %1 is not installed beside the program.").arg(ImporterName)));
    // The error output comes through a pipe that is read as it fills, so a reader that writes
    // without end is seen at once, and stopped, before it costs any disk.
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(importer, {QStringLiteral("import"), access, ours});
    if (!child.waitForStarted())
        return Status::failure(
            unreadable(access, QStringLiteral("the Access reader %1 cannot be started.").arg(importer)));
    const QDeadlineTimer deadline(limit);
    ErrorOutput errors;
    for (;;) {
        const bool finished = child.waitForFinished(PollMs) || child.state() == QProcess::NotRunning;
        errors.take(child.readAllStandardError());
        if (finished)
            break;
        if (const std::optional<QString> reason = reasonToStop(deadline, limit, errors, stop)) {
            child.kill();
            child.waitForFinished();
            return Status::failure(unreadable(access, *reason));
        }
    }
    const QString message = child.exitStatus() == QProcess::NormalExit ? errors.toolMessage() : QString();
    if (child.exitStatus() == QProcess::CrashExit || (child.exitCode() != 0 && message.isEmpty()))
        return Status::failure(unreadable(access, QStringLiteral("the Access reader stopped on it (it is damaged).")));
    if (child.exitCode() != 0)
        return Status::failure(message);
    return Status::success();
}
