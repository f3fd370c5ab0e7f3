#include "core/platform/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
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

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why `path` is not a folder of the user's alone, looked at without following a link; empty when
// it is one.
QString notTheUsersAlone(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("it cannot be read: %1").arg(systemError(errno));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a folder");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("another user owns it");
    if ((status.st_mode & 0777) != 0700)
        return QStringLiteral("its mode is %1, not 0700").arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return QString();
}

// Why a folder inside `parent` could be taken away or swapped by another user; empty when it
// cannot: the parent is ours or root's, and others may not write in it, or only as in /tmp, where
// the sticky bit keeps each name to its owner.
QString sharedParentProblem(const QString& parent)
{
    struct stat status {};
    if (::stat(QFile::encodeName(parent).constData(), &status) != 0)
        return QStringLiteral("the folder %1 cannot be read: %2").arg(parent, systemError(errno));
    const bool ownedByUsOrRoot = status.st_uid == ::geteuid() || status.st_uid == 0;
    const bool othersMayRename = (status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX);
    if (!ownedByUsOrRoot || othersMayRename)
        return QStringLiteral("other users may change the folder %1 that holds it").arg(parent);
    return QString();
}

// The program's own folder in the temporary folder: made mode 0700 when missing, and used only
// when it is, or remains, the user's alone.
RunningCopyFolder ownTemporaryFolder()
{
    const QString parent = QDir::tempPath();
    const QString path = QDir(parent).filePath(QStringLiteral("%1-%2").arg(executableName()).arg(::geteuid()));
    if (QString problem = sharedParentProblem(parent); !problem.isEmpty())
        return {path, problem};
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0)
        ::chmod(QFile::encodeName(path).constData(), S_IRWXU); // whatever the umask took away
    else if (errno != EEXIST)
        return {path, QStringLiteral("it cannot be made: %1").arg(systemError(errno))};
    return {path, notTheUsersAlone(path)};
}

QString runningCopyPath(const QString& extension)
{
    const RunningCopyFolder folder = runningCopyFolder();
    return folder.safe() ? QDir(folder.path).filePath(executableName() + extension) : QString();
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
    const QString lockPath = runningCopyLockPath();
    if (claimed || lockPath.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A copy may run for days, so age never makes its lock stale.
    lock->setStaleLockTime(0);
    const auto claim = [&] {
        ::chmod(QFile::encodeName(lockPath).constData(), S_IRUSR | S_IWUSR);
        claimed = std::move(lock);
        return false;
    };
    if (lock->tryLock(0))
        return claim();
    // A folder that cannot hold the lock must not keep the program from starting.
    if (lock->error() != QLockFile::LockFailedError)
        return false;
    // Only a live copy holds the lock file's own lock. A file left by a crash, one that a power
    // loss left empty before its process wrote into it, or one naming another program is taken
    // over; removal fails while a live copy holds the file.
    if (lock->removeStaleLockFile() && lock->tryLock(0))
        return claim();
    return true;
}

QString runningCopySocketPath() { return runningCopyPath(QStringLiteral(".socket")); }

RunningCopyFolder runningCopyFolder()
{
    // Qt's own choice is no help here: when it refuses the folder, it has no other of the user's.
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtimeFolder) && notTheUsersAlone(runtimeFolder).isEmpty())
        return {QDir::cleanPath(runtimeFolder), QString()};
    return ownTemporaryFolder();
}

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
