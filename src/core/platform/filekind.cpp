/*
 * Recognizes Access databases by their first bytes, and opens files for reading only when they are
 * regular. OpenRegularFile checks the path with stat, opens it without blocking, checks the opened
 * descriptor again with fstat, and only then hands it to QFile. Every failure gets a message a
 * user can read, through systemError or regularFile.
 */
#include "core/platform/filekind.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Page 0 starts with its type (0), then after three bytes the engine's name.
const QByteArray EngineName("Standard Jet DB", 16); // with its closing zero
constexpr int EngineOffset = 4;
// The 15 letters and the closing zero end at byte 20, so AccessSignatureSize is exactly what
// IsAccessHeader reads.
static_assert(AccessSignatureSize == EngineOffset + 16);

QString unreadableFile(const QString& path, const QString& reason)
{
    return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, reason);
}

Status systemError(const QString& path)
{
    // A missing file gets its own wording. Other errors use the system's message, lower-cased to
    // fit after the colon.
    if (errno == ENOENT)
        return Status::failure(QStringLiteral("The file \"%1\" does not exist.").arg(path));
    return Status::failure(unreadableFile(path, QString::fromLocal8Bit(std::strerror(errno)).toLower()));
}

Status regularFile(const QString& path, const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return Status::success();
    return Status::failure(unreadableFile(
        path, S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder")
                                      : QStringLiteral("it is a pipe, a socket or a device, not a file")));
}

} // namespace

bool IsAccessHeader(const QByteArray& firstBytes)
{
    // Fewer than 20 bytes are never an Access header. The type byte must be zero, and the 16 bytes
    // at offset 4 must match.
    return firstBytes.size() >= EngineOffset + EngineName.size() && firstBytes[0] == '\0' &&
           firstBytes.mid(EngineOffset, EngineName.size()) == EngineName;
}

Status OpenRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return systemError(path);
    if (Status regular = regularFile(path, status); !regular)
        return regular;
    // Opened without waiting, and looked at again, so a file swapped for a pipe in between is
    // refused too.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return systemError(path);
    Status opened = ::fstat(descriptor, &status) == 0 ? regularFile(path, status) : systemError(path);
    if (opened && !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        opened = Status::failure(unreadableFile(path, file.errorString()));
    // On any failure the descriptor is closed here.
    if (!opened)
        ::close(descriptor);
    return opened;
}
