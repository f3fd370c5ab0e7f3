#pragma once

#include "core/common/Status.h"

#include <QDate>
#include <QString>
#include <optional>

// The update reminder's one setting: the date of the last reminder, kept in the settings store
// under the executable's name, section "Settings", with key and value scrambled.

// Moves each character's code in the single-byte code page up by 85. A character the code page
// cannot hold, or whose new code would pass 255, is left out.
QString EncodeSetting(const QString& text);
// Moves each character's code down by 85, leaving out those that would fall below 0.
QString DecodeSetting(const QString& text);

// `date` in the system's short date pattern, with the year in four digits. A pattern whose text
// would not survive the scrambling gives way to yyyy-MM-dd.
QString DateText(const QDate& date);
// Reads a text written by DateText, or in the short pattern with a two-digit year; such a year
// is placed in the hundred years that end 50 years after `today`. Nothing when it is no date.
std::optional<QDate> ReadDateText(const QString& text, const QDate& today);

// The stored reminder date; nothing when none is stored or the stored text is no date.
std::optional<QDate> StoredReminderDate(const QDate& today);
Status StoreReminderDate(const QDate& date);

// Whether `stored` lies 15 or more days before or after `today`.
bool ReminderDue(const QDate& stored, const QDate& today);
