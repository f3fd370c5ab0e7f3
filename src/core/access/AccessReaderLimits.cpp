#include "core/access/AccessReaderLimits.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Made before any limit is reached: what is said then is written without allocating.
struct Messages {
    QByteArray processorTime, memory, warnings;
};
Messages messages;
qint64 warningBytesLeft = 0;
qint64 addressSpaceLimit = 0;
// An allocation that fails this close to the limit failed for want of memory; glib's small-block
// allocator then aborts with no message to recognise.
constexpr qint64 MemoryMargin = qint64(64) << 20;

void writeAll(const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(STDERR_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

[[noreturn]] void endWith(const QByteArray& message)
{
    writeAll(message);
    ::_exit(1);
}

void onProcessorTimeLimit(int) { endWith(messages.processorTime); }

// glib ends the process when an allocation fails; the message it would write says which size.
void onGlibError(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    if (message && std::strstr(message, "failed to allocate"))
        endWith(messages.memory);
    g_log_default_handler(domain, level, message, nullptr);
}

[[noreturn]] void onNoMemory() { endWith(messages.memory); }

// Standard error counts what passes through it; the first write past the bound ends the process.
ssize_t writeWarnings(void*, const char* data, size_t size)
{
    warningBytesLeft -= qint64(size);
    if (warningBytesLeft < 0)
        endWith(messages.warnings);
    writeAll(QByteArray::fromRawData(data, qsizetype(size)));
    return ssize_t(size);
}

void capStandardError(qint64 bytes)
{
    warningBytesLeft = bytes;
    std::fflush(stderr);
    cookie_io_functions_t functions{};
    functions.write = writeWarnings;
    if (FILE* capped = fopencookie(nullptr, "w", functions)) {
        std::setvbuf(capped, nullptr, _IONBF, 0);
        stderr = capped;
    }
}

// The address space the process holds now, from /proc; 0 when it cannot be read. Safe in a
// signal handler.
qint64 addressSpaceInUse()
{
    char text[64] = {};
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return 0;
    const ssize_t size = ::read(statm, text, sizeof text - 1);
    ::close(statm);
    qint64 pages = 0;
    for (ssize_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + (text[i] - '0');
    return pages * ::sysconf(_SC_PAGESIZE);
}

// A fault or an abort near the memory limit is that limit; any other stays what it is.
void onFatalSignal(int signal)
{
    if (addressSpaceInUse() > addressSpaceLimit - MemoryMargin)
        endWith(messages.memory);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

QByteArray line(const QString& prefix, const QString& path, const QString& reason)
{
    return (prefix + QStringLiteral("The file \"%1\" cannot be read: %2\n").arg(path, reason)).toLocal8Bit();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an allocation past the limit fails as it does without it, so that the
// limit is told as such, instead of ending the process with a report of its own.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

void LimitAccessReading(const QString& path, const AccessReaderLimits& limits, const QString& messagePrefix)
{
    const qint64 seconds = limits.processorTime.count();
    messages.processorTime =
        line(messagePrefix, path,
             QStringLiteral("reading it took more than %1 seconds of processor time, so it was stopped.").arg(seconds));
    messages.memory = line(messagePrefix, path,
                           QStringLiteral("reading it needed more than %1 MiB of memory, so it was stopped.")
                               .arg(limits.memoryBytes >> 20));
    messages.warnings = line(messagePrefix, path,
                             QStringLiteral("the Access reader wrote more than %1 KiB of warnings on it, so it was "
                                            "stopped.")
                                 .arg(limits.warningBytes >> 10));

    setLimit(RLIMIT_CORE, 0, 0);
    std::signal(SIGXCPU, onProcessorTimeLimit);
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const rlim_t processorSeconds = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + seconds);
    // Past the soft limit the kernel sends SIGXCPU each second, and kills at the hard one.
    setLimit(RLIMIT_CPU, processorSeconds, processorSeconds + 2);
    addressSpaceLimit = addressSpaceInUse() + limits.memoryBytes;
    setLimit(RLIMIT_AS, rlim_t(addressSpaceLimit), RLIM_INFINITY);
    for (const int fatal : {SIGABRT, SIGBUS, SIGSEGV, SIGTRAP})
        std::signal(fatal, onFatalSignal);
    g_log_set_handler("GLib", GLogLevelFlags(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), onGlibError,
                      nullptr);
    std::set_new_handler(onNoMemory);
    capStandardError(limits.warningBytes);
}
