#pragma once

#include <QDate>
#include <QString>

// What the program asks of its runtime: where it lives, what it is called, today's date.
// Each answer can be replaced by a test and restored by passing an empty value.
namespace runtime {

// The directory of the running executable, without a closing separator.
QString applicationDirectory();
void setApplicationDirectory(const QString& directory);

// The executable's file name without its extension.
QString executableName();

QDate today();
void setToday(const QDate& date);

} // namespace runtime
