/*
 * Stores and reads the date of the last update reminder. The date is written as text in the
 * system's short pattern, scrambled together with its key by a fixed shift in the single-byte code
 * page, read back through the same patterns, and then compared with today to decide whether a
 * reminder is due.
 */
#include "core/shell/ReminderSetting.h"

#include "core/platform/ansi.h"
#include "core/platform/runtime.h"
#include "core/platform/settings.h"

#include <QLocale>
#include <cstdlib>

namespace {

constexpr int SettingShift = 85;
constexpr int LastCode = 255;
constexpr int ReminderInterval = 14; // days either side of today that need no reminder
constexpr int TwoDigitYearReach = 50;

const QString SettingsSection = QStringLiteral("Settings");
const QString DateKey = QStringLiteral("Duration");

QString shifted(const QString& text, int by)
{
    // Characters outside the code page, and shifted codes outside 0 to 255, are dropped, so
    // decoding an encoded text gives it back only when every character fit.
    QString result;
    for (const QChar character : text) {
        const std::optional<int> code = ansi::codeOf(character);
        if (!code)
            continue;
        const int moved = *code + by;
        if (moved >= 0 && moved <= LastCode)
            result += ansi::characterOf(moved);
    }
    return result;
}

// Every run of year letters outside quoted text, set to `digits` letters.
QString withYearDigits(const QString& pattern, int digits)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar letter = pattern[i];
        // The quote itself is copied; inside quotes every letter, y included, stays as written.
        // Example: "d/M/yy" with 4 digits gives "d/M/yyyy".
        if (letter == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || letter != QLatin1Char('y')) {
            result += letter;
            continue;
        }
        while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('y'))
            ++i;
        result += QString(digits, QLatin1Char('y'));
    }
    return result;
}

// The system's pattern, written with plain digits and English month names so that the text stays
// inside the code page whatever the language.
QString shortDatePattern(int yearDigits)
{
    return withYearDigits(QLocale().dateFormat(QLocale::ShortFormat), yearDigits);
}

QDate parsed(const QString& text, const QString& pattern) { return QLocale::c().toDate(text, pattern); }

// A two-digit year reads as 19yy; move it by whole centuries next to today.
QDate withinReach(QDate date, const QDate& today)
{
    // Example: with today in 2025, "30" reads as 1930, which is before 1975, so it becomes 2030.
    while (date < today.addYears(-TwoDigitYearReach))
        date = date.addYears(100);
    return date;
}

QString dateKey() { return EncodeSetting(DateKey); }

} // namespace

QString EncodeSetting(const QString& text) { return shifted(text, SettingShift); }

QString DecodeSetting(const QString& text) { return shifted(text, -SettingShift); }

QString DateText(const QDate& date)
{
    const QString text = QLocale::c().toString(date, shortDatePattern(4));
    // The text is kept only when it survives the scramble and parses back to the same date;
    // otherwise the ISO text is stored.
    if (DecodeSetting(EncodeSetting(text)) == text && parsed(text, shortDatePattern(4)) == date)
        return text;
    return date.toString(Qt::ISODate);
}

std::optional<QDate> ReadDateText(const QString& text, const QDate& today)
{
    // The four-digit pattern is tried first, as DateText writes it; the two-digit pattern and ISO
    // cover the other texts this function accepts.
    if (const QDate date = parsed(text, shortDatePattern(4)); date.isValid())
        return date;
    if (const QDate date = parsed(text, shortDatePattern(2)); date.isValid())
        return withinReach(date, today);
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid())
        return date;
    return std::nullopt;
}

std::optional<QDate> StoredReminderDate(const QDate& today)
{
    const QString stored = DecodeSetting(settings::read(runtime::executableName(), SettingsSection, dateKey()));
    if (stored.isEmpty())
        return std::nullopt;
    return ReadDateText(stored, today);
}

Status StoreReminderDate(const QDate& date)
{
    return settings::write(runtime::executableName(), SettingsSection, dateKey(), EncodeSetting(DateText(date)));
}

// Example: a stored date 15 days away is due; one 14 days away is not.
bool ReminderDue(const QDate& stored, const QDate& today) { return std::abs(today.daysTo(stored)) > ReminderInterval; }
