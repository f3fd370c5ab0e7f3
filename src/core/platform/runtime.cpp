#include "core/platform/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>
#include <memory>
#include <utility>

namespace runtime {
namespace {
QString overriddenDirectory;
QDate overriddenToday;
} // namespace

QString applicationDirectory()
{
    if (!overriddenDirectory.isEmpty())
        return overriddenDirectory;
    // Start-up asks before the application object exists, when only the kernel can tell.
    if (!QCoreApplication::instance())
        return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString setApplicationDirectory(const QString& directory) { return std::exchange(overriddenDirectory, directory); }

QString executableName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QDate today() { return overriddenToday.isValid() ? overriddenToday : QDate::currentDate(); }

QDate setToday(const QDate& date) { return std::exchange(overriddenToday, date); }

} // namespace runtime

namespace runtime {
namespace {

QString runningCopyPath(const QString& extension)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(executableName() + extension);
}

QString runningCopyLockPath() { return runningCopyPath(QStringLiteral(".lock")); }

// Desktop file managers hide the names listed in a folder's ".hidden" file, one a line.
bool listedAsHidden(const QFileInfo& file)
{
    QFile list(file.dir().filePath(QStringLiteral(".hidden")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!list.atEnd()) {
        QString name = QString::fromUtf8(list.readLine());
        if (name.endsWith(QLatin1Char('\n')))
            name.chop(1);
        if (name == file.fileName())
            return true;
    }
    return false;
}

} // namespace

bool previousInstance()
{
    static std::unique_ptr<QLockFile> claimed;
    if (claimed)
        return false;
    auto lock = std::make_unique<QLockFile>(runningCopyLockPath());
    // A copy may run for days, so age never makes its lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        claimed = std::move(lock);
        return false;
    }
    // A folder that cannot hold the lock must not keep the program from starting.
    if (lock->error() != QLockFile::LockFailedError)
        return false;
    // Only a live copy holds the lock file's own lock. A file left by a crash, one that a power
    // loss left empty before its process wrote into it, or one naming another program is taken
    // over; removal fails while a live copy holds the file.
    if (lock->removeStaleLockFile() && lock->tryLock(0)) {
        claimed = std::move(lock);
        return false;
    }
    return true;
}

QString runningCopySocketPath() { return runningCopyPath(QStringLiteral(".socket")); }

bool normalFileExists(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && !file.isHidden() && !listedAsHidden(file);
}

bool sandboxRefusesRoot(const QStringList& arguments)
{
    const QString noSandbox = QStringLiteral("--no-sandbox");
    const QStringList engineFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '));
    // The web engine reads the arguments that follow --webEngineArgs as its own flags.
    const qsizetype engineArguments = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    const bool turnedOffByArgument = engineArguments >= 0 && arguments.indexOf(noSandbox, engineArguments) >= 0;
    return geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") &&
           !engineFlags.contains(noSandbox) && !turnedOffByArgument;
}

} // namespace runtime
