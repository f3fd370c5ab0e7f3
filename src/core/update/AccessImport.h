#pragma once

#include "core/common/Status.h"

#include <QString>
#include <chrono>

// File ▸ Update reads an Access update file in a child process: the maintainer's tool imports
// it into a file of ours, which the merge then takes like any update file. A crash or a hang of
// the C reader inside the child costs the program nothing but that child.

// How long the child may read before it is stopped.
constexpr std::chrono::milliseconds AccessImportLimit{30000};

// The tool that reads Access files: cardivex-dict beside the program, else in the bindir of the
// install the program was built for; empty when neither is there.
QString AccessImporterPath();

// Makes the file `ours` from the Access file at `access` with `cardivex-dict import`. A failure
// says why as a user reads it: the tool's own message, or that the reader crashed, took too long
// or was not found.
Status ImportAccessFile(const QString& access, const QString& ours,
                        std::chrono::milliseconds limit = AccessImportLimit);
