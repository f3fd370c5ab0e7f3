#include "core/lookup/KeywordIndexCache.h"

#include "core/dictionary/modDB.h"

#include <QFile>
#include <chrono>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int ReadAheadNiceness = 10;

qint64 nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

// The one read started ahead, until a cache takes it. Only the main thread starts or takes it.
struct ReadAheadSlot {
    QString path;
    std::future<std::unique_ptr<KeywordIndexCache>> result;
};

// Never destroyed: a program refused at start ends with a read nobody took, and its connection
// must not be closed after the crypto library has cleaned up at exit.
ReadAheadSlot& readAheadSlot()
{
    static ReadAheadSlot* const slot = new ReadAheadSlot;
    return *slot;
}

} // namespace

KeywordIndexCache::FileStamp KeywordIndexCache::stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

bool KeywordIndexCache::isCurrent(const QString& path, const FileStamp& stamp)
{
    return m_index && path == m_path && stamp.exists && stamp == m_stamp &&
           m_connection->DataVersion() == m_dataVersion;
}

void KeywordIndexCache::ReadAhead(const QString& path)
{
    ReadAheadSlot& slot = readAheadSlot();
    if (slot.result.valid() && slot.path == path)
        return;
    if (slot.result.valid())
        slot.result.wait();
    slot.path = path;
    slot.result = std::async(std::launch::async, [path] {
        // The window and the web engine starting beside the read come first: on Linux a thread has
        // a niceness of its own.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), ReadAheadNiceness);
        auto cache = std::make_unique<KeywordIndexCache>();
        // A file that cannot be read leaves the cache empty; the taker reads it again and reports why.
        (void)cache->reread(path, stampOf(path));
        return cache;
    });
}

bool KeywordIndexCache::ReadingAhead(const QString& path)
{
    const ReadAheadSlot& slot = readAheadSlot();
    return slot.result.valid() && slot.path == path &&
           slot.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void KeywordIndexCache::adoptReadAhead(const QString& path)
{
    ReadAheadSlot& slot = readAheadSlot();
    if (!slot.result.valid() || slot.path != path)
        return;
    *this = std::move(*slot.result.get());
}

Status KeywordIndexCache::Current(const QString& path, std::shared_ptr<const KeywordIndex>& index)
{
    adoptReadAhead(path);
    // Taken before the file is read, so a change made while it is read shows at the next call.
    const FileStamp stamp = stampOf(path);
    if (!isCurrent(path, stamp)) {
        if (Status read = reread(path, stamp); !read)
            return read;
    }
    index = m_index;
    return Status::success();
}

Status KeywordIndexCache::reread(const QString& path, const FileStamp& stamp)
{
    m_index.reset();
    m_path = path;
    m_stamp = stamp;
    if (Status opened = OpenConnection(m_connection, path); !opened) {
        m_connection.reset();
        return opened;
    }
    auto index = std::make_shared<KeywordIndex>();
    if (Status read = KeywordIndex::Read(*m_connection, *index, m_dataVersion); !read) {
        m_connection.reset();
        return read;
    }
    m_index = std::move(index);
    return Status::success();
}
