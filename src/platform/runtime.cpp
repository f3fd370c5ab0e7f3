/*
 * Answers come from Qt's application object unless a test has stored an override in file-level
 * state. An empty directory or an invalid date falls back to the live answer.
 */
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace runtime {
namespace {
QString overriddenDirectory;
QDate overriddenToday;
} // namespace

QString applicationDirectory()
{
    return overriddenDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : overriddenDirectory;
}

void setApplicationDirectory(const QString& directory)
{
    overriddenDirectory = directory;
}

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QDate today()
{
    return overriddenToday.isValid() ? overriddenToday : QDate::currentDate();
}

void setToday(const QDate& date)
{
    overriddenToday = date;
}

} // namespace runtime
