/*
 * Protects the program's files from other users and from partial writes. CheckFolder and
 * PrepareFolder judge a folder with lstat and then every real folder above it; PrepareFolder also
 * makes missing folders with mode 0700 and narrows files that others can read. Replacement writes
 * in three steps that must come in order. Open creates a uniquely named file beside the target
 * through a held folder descriptor, Write adds bytes to it, and Commit syncs it, renames it over
 * the target and syncs the folder; the destructor removes the new file unless Commit renamed it.
 * Read refuses links, things that are not files, and files over a size, before reading.
 */
#include "core/platform/keptfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace keptfile {
namespace {

constexpr mode_t KeptFileMode = 0600;
constexpr mode_t OutputFileMode = 0666;
constexpr mode_t OwnFolderMode = 0700;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // A path without '/' is relative to the current folder. "/a" gives "/", and "a/b" gives "a".
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Makes `folder` and every missing folder above it, each for the user alone.
bool makeFolders(const QByteArray& folder)
{
    // Tries the folder itself first and climbs only on ENOENT, so existing parents cost one call.
    // An EEXIST counts as success even when what exists is not a folder; CheckFolder judges that
    // afterwards.
    if (::mkdir(folder.constData(), OwnFolderMode) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const qsizetype parent = folder.lastIndexOf('/');
    // Reaching the root or the first name of a relative path ends the climb with failure. After
    // the parents are made, the folder is tried again.
    if (parent <= 0 || !makeFolders(folder.left(parent)))
        return false;
    return ::mkdir(folder.constData(), OwnFolderMode) == 0 || errno == EEXIST;
}

// Why a folder the program keeps files in could be changed by someone else; empty when it cannot.
QString ownFolderProblem(const struct stat& status)
{
    // The status comes from lstat, so a link is seen as a link. The first check that fails is the
    // one reported.
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a folder");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("other users may write to it");
    return QString();
}

// The same for a folder above it, which may be root's, and shared when only an entry's owner may
// remove the entry.
QString folderAboveProblem(const struct stat& status)
{
    // Root's folders pass, and a folder that others may write to passes only with the sticky bit
    // set.
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return QStringLiteral("belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return QStringLiteral("may be written to by other users");
    return QString();
}

Status unsafeFolder(const QString& folder, const QString& why)
{
    return Status::failure(QStringLiteral("The folder %1 is not safe to keep your files in: %2.").arg(folder, why));
}

// Every folder above `folder` that exists, up to the root, as they really are.
Status checkFoldersAbove(const QString& folder)
{
    QString parent = parentOf(folder);
    std::unique_ptr<char, decltype(&std::free)> real(nullptr, &std::free);
    // Climbs until realpath finds a folder that exists, since the folder itself may not exist yet.
    // Any error other than ENOENT, or reaching "/" or ".", stops the climb.
    for (;; parent = parentOf(parent)) {
        real.reset(::realpath(QFile::encodeName(parent).constData(), nullptr));
        if (real || errno != ENOENT || parent == QLatin1String("/") || parent == QLatin1String("."))
            break;
    }
    if (!real)
        return Status::failure(QStringLiteral("The folder %1 cannot be used: %2").arg(parent, errorText(errno)));
    // The resolved path holds no links, so each step up by name is the real parent, and lstat
    // judges each folder itself rather than a link's target.
    for (QString above = QFile::decodeName(real.get());; above = parentOf(above)) {
        struct stat status {};
        if (::lstat(QFile::encodeName(above).constData(), &status) != 0)
            return Status::failure(QStringLiteral("The folder %1 cannot be used: %2").arg(above, errorText(errno)));
        if (const QString why = folderAboveProblem(status); !why.isEmpty())
            return unsafeFolder(folder, QStringLiteral("%1, above it, %2").arg(above, why));
        // The walk ends only after "/" itself has passed.
        if (above == QLatin1String("/"))
            return Status::success();
    }
}

// Older versions left the folder and the files in it readable by all. Only plain files of the
// user's own are touched, each through a descriptor that is no link.
bool narrowToTheUser(const QByteArray& folder)
{
    // O_NOFOLLOW refuses a folder that is a link. Every later call goes through this descriptor,
    // so the folder that was opened is the one changed.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    DIR* entries = ::fdopendir(descriptor);
    if (!entries) {
        ::close(descriptor);
        return false;
    }
    struct stat status {};
    bool narrowed =
        ::fstat(descriptor, &status) == 0 && ((status.st_mode & 077) == 0 || ::fchmod(descriptor, OwnFolderMode) == 0);
    while (const dirent* entry = ::readdir(entries)) {
        // Entries are judged without following links. Links, anything that is not a plain file
        // ("." and ".." included), other users' files and files already private are skipped.
        if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid() || (status.st_mode & 077) == 0)
            continue;
        const int file = ::openat(descriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file >= 0) {
            // Group and other bits are dropped and the owner's are kept, so 0644 becomes 0600.
            // fchmod comes first in the expression, so it still runs after an earlier failure, and
            // the loop goes on with the other files.
            narrowed = ::fchmod(file, status.st_mode & 0700) == 0 && narrowed;
            ::close(file);
        }
    }
    ::closedir(entries);
    return narrowed;
}

QByteArray randomSuffix()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(8, '\0');
    for (char& letter : suffix)
        letter = Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return suffix;
}

} // namespace

Status CheckFolder(const QString& folder)
{
    struct stat status {};
    // A folder that exists must pass on its own. A missing folder is judged only by the folders
    // above it.
    if (::lstat(QFile::encodeName(folder).constData(), &status) == 0) {
        if (const QString why = ownFolderProblem(status); !why.isEmpty())
            return unsafeFolder(folder, why);
    } else if (errno != ENOENT) {
        return Status::failure(QStringLiteral("The folder %1 cannot be used: %2").arg(folder, errorText(errno)));
    }
    return checkFoldersAbove(folder);
}

Status PrepareFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // Folders are made first, then checked, then narrowed, so nothing is narrowed in a folder that
    // fails the checks.
    if (!makeFolders(name))
        return Status::failure(QStringLiteral("The folder %1 cannot be made: %2").arg(folder, errorText(errno)));
    if (Status checked = CheckFolder(folder); !checked)
        return checked;
    if (!narrowToTheUser(name))
        return Status::failure(
            QStringLiteral("The folder %1 cannot be made private: %2").arg(folder, errorText(errno)));
    return Status::success();
}

Replacement::Replacement(const QString& path, Kind kind) : m_path(path), m_kind(kind) {}

Replacement::~Replacement()
{
    // The file is closed first, then unlinked by its name in the held folder unless Commit renamed
    // it. The folder is closed last, since unlinkat needs it.
    if (m_file >= 0)
        ::close(m_file);
    if (!m_committed && !m_temporaryName.isEmpty())
        ::unlinkat(m_folder, m_temporaryName.constData(), 0);
    if (m_folder >= 0)
        ::close(m_folder);
}

Status Replacement::failure(const QString& why) const
{
    return Status::failure(QStringLiteral("%1 cannot be written: %2").arg(m_path, why));
}

Status Replacement::failureFromErrno() const { return failure(errorText(errno)); }

Status Replacement::Open()
{
    const QString folder = parentOf(m_path);
    if (m_kind == Kind::Kept) {
        if (Status prepared = PrepareFolder(folder); !prepared) {
            QString why = prepared.error();
            // The first letter of the folder's message is lower-cased so that it reads on after
            // "cannot be written: ".
            return failure(why.replace(0, 1, why.front().toLower()));
        }
    }
    // From here on the folder is held open, so that the folder checked is the one written to.
    // A kept file's folder is never a link; a folder the user names for the tool may be.
    const int noLink = m_kind == Kind::Kept ? O_NOFOLLOW : 0;
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | noLink | O_CLOEXEC);
    if (m_folder < 0)
        return failureFromErrno();
    struct stat status {};
    // The opened folder is judged again with fstat, so a folder replaced after PrepareFolder
    // checked it is refused.
    if (m_kind == Kind::Kept && (::fstat(m_folder, &status) != 0 || !ownFolderProblem(status).isEmpty()))
        return unsafeFolder(folder, QStringLiteral("it changed while it was checked"));
    // Takes the file's own name: what follows the last '/', or the whole path when there is none.
    const QByteArray name = QFile::encodeName(m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1));
    const mode_t mode = m_kind == Kind::Kept ? KeptFileMode : OutputFileMode;
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Each try uses a new 8-letter random suffix. O_EXCL never reuses a name that exists and
        // reports EEXIST, so only a name clash leads to another try, up to 100 in all.
        const QByteArray candidate = name + ".new-" + randomSuffix();
        m_file = ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_file >= 0) {
            m_temporaryName = candidate;
            // A file in "/" gets "/name", not "//name".
            m_temporary =
                (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + QFile::decodeName(candidate);
            return Status::success();
        }
        if (errno != EEXIST)
            return failureFromErrno();
    }
    return failure(QStringLiteral("no free name for the new file beside it"));
}

bool WriteAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // After a partial write the view moves past the bytes written and the rest is written.
        // EINTR repeats the same call.
        const ssize_t written = ::write(descriptor, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

Status Replacement::Write(QByteArrayView bytes)
{
    return WriteAll(m_file, bytes) ? Status::success() : failureFromErrno();
}

Status Replacement::Commit()
{
    // The data reaches the disk before the rename, so a crash after the rename cannot leave the
    // target with unwritten bytes.
    if (::fsync(m_file) != 0)
        return failureFromErrno();
    const int closed = ::close(m_file);
    // m_file is cleared before its result is checked, so the destructor never closes it a second
    // time.
    m_file = -1;
    if (closed != 0)
        return failureFromErrno();
    const QByteArray name = QFile::encodeName(m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1));
    if (::renameat(m_folder, m_temporaryName.constData(), m_folder, name.constData()) != 0)
        return failureFromErrno();
    // From here on the new file is the target, so the destructor must not unlink its old temporary
    // name.
    m_committed = true;
    // A file system that cannot sync a folder says EINVAL; the file is in place all the same.
    if (::fsync(m_folder) != 0 && errno != EINVAL)
        return failureFromErrno();
    return Status::success();
}

Status Write(const QString& path, QByteArrayView bytes, Kind kind)
{
    Replacement file(path, kind);
    // Returning early on any failure leaves the half-written file for the destructor to remove.
    if (Status opened = file.Open(); !opened)
        return opened;
    if (Status written = file.Write(bytes); !written)
        return written;
    return file.Commit();
}

Contents Read(const QString& path, qint64 most)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // lstat, not stat, so a link is refused rather than followed. A missing file is reported as
    // missing, with no problem.
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT ? Contents{{}, {}, true} : Contents{{}, errorText(errno), false};
    if (S_ISLNK(status.st_mode))
        return {{}, QStringLiteral("a symbolic link"), false};
    if (!S_ISREG(status.st_mode))
        return {{}, QStringLiteral("not a file"), false};
    // The size is checked before opening, and the read is capped again because the file can grow
    // in between.
    if (status.st_size > most)
        return {{}, QStringLiteral("too large"), false};
    const int file = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return {{}, errorText(errno), false};
    // One byte past the most tells a file that grew since from one that did not.
    QByteArray bytes(most + 1, '\0');
    qint64 read = 0;
    // Reads until the buffer of most + 1 bytes is full or read returns 0. With most at 10, an 11th
    // byte means the file is too large.
    while (read < bytes.size()) {
        const ssize_t got = ::read(file, bytes.data() + read, size_t(bytes.size() - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved before close can change it.
            const int error = errno;
            ::close(file);
            return {{}, errorText(error), false};
        }
        if (got == 0)
            break;
        read += got;
    }
    ::close(file);
    if (read > most)
        return {{}, QStringLiteral("too large"), false};
    bytes.truncate(read);
    return {bytes, {}, false};
}

} // namespace keptfile
