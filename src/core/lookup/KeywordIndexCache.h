#pragma once

#include "core/common/Status.h"
#include "core/dictionary/Connection.h"
#include "core/lookup/KeywordIndex.h"

#include <QString>
#include <memory>

// The keyword index of the dictionary file as it is now. The file is read once per version: each
// call checks cheaply whether anyone changed it since (another file in its place, another size or
// modification time, or a commit that PRAGMA data_version on the kept connection reports), and
// reads it again only then. A file that vanished or became unreadable gives the same error as
// opening it afresh would.
class KeywordIndexCache {
public:
    Status Current(const QString& path, std::shared_ptr<const KeywordIndex>& index);

    // Reads the file at `path` on a worker thread; nothing when a read of that file is waiting
    // already. The first cache asked for that file takes what was read instead of reading it
    // itself, and still checks it is current. Start-up reads the keywords this way, key
    // derivation included, while the application connects to the display. The worker makes no
    // QObject, so it may run before the application object exists.
    static void ReadAhead(const QString& path);
    // Whether a read of `path` started ahead is still under way. A cache asked for that file
    // before then waits for the whole read.
    static bool ReadingAhead(const QString& path);

private:
    // What the file system says about the file: enough to see it replaced or rewritten.
    struct FileStamp {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modified = 0, changed = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);

    void adoptReadAhead(const QString& path);
    bool isCurrent(const QString& path, const FileStamp& stamp);
    Status reread(const QString& path, const FileStamp& stamp);

    std::unique_ptr<Connection> m_connection;
    QString m_path;
    FileStamp m_stamp;
    qint64 m_dataVersion = -1;
    std::shared_ptr<const KeywordIndex> m_index;
};
