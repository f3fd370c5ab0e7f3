#pragma once

#include "core/common/Status.h"

#include <QString>
#include <atomic>
#include <chrono>

// File ▸ Update reads an Access update file in a child process: the maintainer's tool imports
// it into a file of ours, which the merge then takes like any update file. A crash, a loop or a
// flood of warnings of the C reader inside the child costs the program nothing but that child:
// the tool holds itself to limits of processor time, memory and warnings, and the program stops
// it past a limit of its own on the time and on the error output.

// How long the child may read before it is stopped.
constexpr std::chrono::milliseconds AccessImportLimit{30000};
// How much the child may write to its error output; the tool stops itself well before.
constexpr qint64 AccessImportErrorOutputLimit = qint64(4) << 20;

// The tool that reads Access files: cardivex-dict beside the program, else in the bindir of the
// install the program was built for; empty when neither is there.
QString AccessImporterPath();

// Makes the file `ours` from the Access file at `access` with `cardivex-dict import`. A failure
// says why as a user reads it: the tool's own message, or that the reader crashed, took too long,
// wrote too much or was not found. Setting `stop`, from any thread, stops the child within a
// tenth of a second; the import then fails.
Status ImportAccessFile(const QString& access, const QString& ours, std::chrono::milliseconds limit = AccessImportLimit,
                        const std::atomic<bool>* stop = nullptr);
