/*
 * Turns a command operand into a path to read. A name is used as it stands, while "-" copies
 * standard input into a temporary file of mode 0600. InputFile keeps the path to read, the name to
 * show in messages, the temporary's name while it still needs removing, and its descriptor, and
 * the destructor removes and closes what remains. named rewrites an error that mentions the path
 * so that it shows the name. PrepareInputFile opens the path as a regular file and sets reading
 * limits when the file starts as an Access file.
 */
#include "InputFile.h"

#include "core/access/AccessHeader.h"
#include "core/access/AccessReaderLimits.h"
#include "core/platform/filekind.h"
#include "core/platform/keptfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString StandardInputOperand = QStringLiteral("-");
const QString StandardInputName = QStringLiteral("standard input");

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Copies standard input to `descriptor` up to its end, or fails past StandardInputLimit bytes.
Status copyStandardInput(int descriptor)
{
    QByteArray buffer(1 << 16, '\0');
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), size_t(buffer.size()));
        // A read cut short by a signal is retried, not taken as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Status::failure(QStringLiteral("standard input cannot be read: ") + systemReason());
        if (got == 0)
            return Status::success();
        total += got;
        // The total is checked after each 64 KiB read, so copying stops once the limit is passed;
        // shifting by 20 gives the limit in MiB.
        if (total > StandardInputLimit)
            return Status::failure(QStringLiteral("standard input is larger than %1 MiB: give the file's name instead")
                                       .arg(StandardInputLimit >> 20));
        if (!keptfile::WriteAll(descriptor, QByteArrayView(buffer.constData(), got)))
            return Status::failure(QStringLiteral("standard input cannot be kept in a temporary file: ") +
                                   systemReason());
    }
}

bool startsAsAccessFile(int descriptor)
{
    QByteArray first(AccessHeaderSize, '\0');
    // pread at offset 0 leaves the descriptor's offset as it is; an empty file reads nothing and
    // counts as not Access.
    const ssize_t got = ::pread(descriptor, first.data(), size_t(first.size()), 0);
    return got > 0 && IsAccessHeader(first.left(got));
}

} // namespace

InputFile::~InputFile()
{
    // m_temporary is cleared once an Access temporary's name is gone, so the name is removed only
    // once.
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Status InputFile::Take(const QString& operand)
{
    if (operand != StandardInputOperand) {
        // Any other operand is used as a path unchecked; PrepareInputFile opens it later.
        m_path = m_name = operand;
        return Status::success();
    }
    m_name = StandardInputName;
    return takeStandardInput();
}

Status InputFile::takeStandardInput()
{
    QByteArray pattern = QFile::encodeName(QDir::temp().filePath(QStringLiteral("cardivex-dict-XXXXXX")));
    // mkostemp writes the real name into pattern in place; O_CLOEXEC keeps the descriptor from
    // child processes.
    m_descriptor = ::mkostemp(pattern.data(), O_CLOEXEC); // mode 0600
    if (m_descriptor < 0)
        return Status::failure(QStringLiteral("standard input cannot be kept in a temporary file: ") + systemReason());
    // Set before copying, so the destructor removes the file even when the copy fails.
    m_path = m_temporary = QFile::decodeName(pattern);
    if (Status copied = copyStandardInput(m_descriptor); !copied)
        return copied;
    // An Access file is read under limits that end the process at once, leaving no time to remove
    // a file: it is read through the descriptor alone, its name gone already. SQLite opens a path
    // by its real name, so a file of ours keeps its name until the command is done.
    if (startsAsAccessFile(m_descriptor)) {
        ::unlink(pattern.constData());
        m_temporary.clear();
        // The descriptor's own path still reaches the file after its name is removed.
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
    }
    return Status::success();
}

Status InputFile::named(const Status& status) const
{
    // A success, or an error where the path is the shown name, is returned unchanged; otherwise
    // each mention of the temporary path becomes "standard input".
    if (status || m_path == m_name)
        return status;
    return Status::failure(QString(status.error()).replace(m_path, m_name));
}

Status PrepareInputFile(const QString& path, const QString& name, const std::optional<QString>& timeLimit)
{
    QFile file;
    if (Status opened = OpenRegularFile(file, path); !opened)
        return opened;
    AccessReaderLimits limits;
    if (timeLimit) {
        bool ok = false;
        const int seconds = timeLimit->toInt(&ok);
        // Values such as "0", "-3" or "abc" fail here.
        if (!ok || seconds < 1)
            return Status::failure(QStringLiteral("--time-limit needs a whole number of seconds above 0"));
        limits.processorTime = std::chrono::seconds(seconds);
    }
    // Only a file starting with an Access header gets its limits set; any other file is prepared
    // with nothing more than the open check.
    if (IsAccessHeader(file.read(AccessHeaderSize)))
        LimitAccessReading(name, limits, QStringLiteral("cardivex-dict: "));
    return Status::success();
}
