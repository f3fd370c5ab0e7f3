#pragma once

#include "core/common/Status.h"

#include <QString>
#include <optional>

// Standard input is taken whole, up to this many bytes: a pipe that never ends must not fill the disk.
constexpr qint64 StandardInputLimit = qint64(256) << 20;

// What a command reads: the file it names, or standard input when it names "-". Standard input is
// copied into a private temporary file (mode 0600), since the readers of Access files and of ours
// open a path, and is then read like any file.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] Status Take(const QString& operand);
    // Where the bytes are read.
    const QString& path() const { return m_path; }
    // What messages call them: the operand, or "standard input".
    const QString& name() const { return m_name; }
    // `status` with the temporary file's path, where it names it, given as name().
    Status named(const Status& status) const;

private:
    Status takeStandardInput();

    QString m_path;
    QString m_name;
    QString m_temporary; // removed when this goes
    int m_descriptor = -1;
};

// What import, dump, check and tables read must be a regular file: a pipe or a device would keep
// the tool waiting. An Access file is then read under limits (AccessReaderLimits.h), since libmdb
// loops for ever on some damaged ones, whose messages call the file `name`; `timeLimit` is the
// text of --time-limit, when given.
Status PrepareInputFile(const QString& path, const QString& name, const std::optional<QString>& timeLimit);
