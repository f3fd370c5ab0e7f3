#include "InputFile.h"

#include "core/access/AccessHeader.h"
#include "core/access/AccessReaderLimits.h"

#include <QFile>

Status PrepareInputFile(const QString& path, const std::optional<QString>& timeLimit)
{
    QFile file;
    if (Status opened = OpenRegularFile(file, path); !opened)
        return opened;
    AccessReaderLimits limits;
    if (timeLimit) {
        bool ok = false;
        const int seconds = timeLimit->toInt(&ok);
        if (!ok || seconds < 1)
            return Status::failure(QStringLiteral("--time-limit needs a whole number of seconds above 0"));
        limits.processorTime = std::chrono::seconds(seconds);
    }
    if (IsAccessHeader(file.read(AccessHeaderSize)))
        LimitAccessReading(path, limits, QStringLiteral("cardivex-dict: "));
    return Status::success();
}
