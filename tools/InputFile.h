#pragma once

#include "core/common/Status.h"

#include <QString>
#include <optional>

// What import, dump and check read must be a regular file: a pipe or a device would keep the
// tool waiting. An Access file is then read under limits (AccessReaderLimits.h), since libmdb
// loops for ever on some damaged ones; `timeLimit` is the text of --time-limit, when given.
Status PrepareInputFile(const QString& path, const std::optional<QString>& timeLimit);
