#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// The files the program keeps between starts, and the files the tool writes, are written whole
// or not at all: the bytes go to a new file beside the old one, every write and the sync are
// checked, and only then does the new file take the old one's place. A full disk or a crash
// leaves the old file as it was. Everything here works on plain POSIX calls and makes no QObject,
// so that start-up's read ahead may use it before the application object exists.
namespace keptfile {

enum class Kind {
    // The user's own files, in a folder of the user's own: mode 0600, the folder made for the user
    // alone and refused when anyone else could change it.
    Kept,
    // A file the user names, in a folder as it is: mode 0666 less the umask.
    Output,
};

// Refuses a folder anyone else could change: a symbolic link, one that belongs to another user or
// that others may write to, or one below a folder that belongs to another user (root aside) or
// that others may write to (unless only the owner of an entry may remove it, as in /tmp). A
// missing folder is judged by the folders above it. The failure names the folder and why.
[[nodiscard]] Status CheckFolder(const QString& folder);
// Makes `folder` when it is missing, with every missing folder above it, for the user alone,
// checks it as CheckFolder does, and narrows it and the plain files in it to the user alone
// where others may read them.
[[nodiscard]] Status PrepareFolder(const QString& folder);

// A new file beside `path` that takes its place at Commit, and is removed if it never does.
class Replacement {
public:
    Replacement(const QString& path, Kind kind);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Makes the new file (never following a symbolic link, never opening one that exists).
    [[nodiscard]] Status Open();
    // Where the new file is, for a writer that opens it by name; it must leave it whole.
    const QString& temporaryPath() const { return m_temporary; }
    [[nodiscard]] Status Write(QByteArrayView bytes);
    // Syncs the new file, puts it in place of `path` and syncs the folder.
    [[nodiscard]] Status Commit();

private:
    Status failure(const QString& why) const;
    Status failureFromErrno() const;

    QString m_path;
    Kind m_kind;
    QString m_temporary;
    QByteArray m_temporaryName; // in m_folder
    int m_folder = -1;
    int m_file = -1;
    bool m_committed = false;
};

// Writes all of `bytes` to an open `descriptor`, going on after an interrupted or partial write.
// False, with errno set, when a write fails.
[[nodiscard]] bool WriteAll(int descriptor, QByteArrayView bytes);

// Writes `bytes` as the file at `path`, whole or not at all.
[[nodiscard]] Status Write(const QString& path, QByteArrayView bytes, Kind kind = Kind::Kept);

// A kept file's bytes. A missing file is `missing`, with no problem; a symbolic link, anything but
// a regular file and a file longer than `most` bytes are a `problem` (why, in a few words), never
// opened or read, so that a FIFO planted in its place cannot hold the reader up.
struct Contents {
    QByteArray bytes;
    QString problem;
    bool missing = false;
};
Contents Read(const QString& path, qint64 most);

} // namespace keptfile
