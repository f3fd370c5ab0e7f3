#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>

// libmdb loops for ever on some damaged files, allocating, writing warnings, or neither. A process
// that reads Access files holds itself to these limits; one that reaches a limit ends at once,
// exit status 1, with the line "<prefix>The file "<path>" cannot be read: <reason>" last on
// standard error.
struct AccessReaderLimits {
    std::chrono::seconds processorTime{30};
    qint64 memoryBytes = qint64(1) << 30;  // address space beyond what the process holds when limited
    qint64 warningBytes = qint64(1) << 20; // all that is written to standard error from then on
};

// Sets the limits for the rest of the process, which also never dumps core. `path` is the file
// the messages name.
void LimitAccessReading(const QString& path, const AccessReaderLimits& limits, const QString& messagePrefix);
