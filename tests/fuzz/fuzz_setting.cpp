// The reminder setting: any stored text decodes and reads as a date or as none without harm; a
// text of the code page's lower half survives the scrambling; a date read is a valid one, and a
// date written reads back as itself.
#include "FuzzInput.h"
#include "platform/ansi.h"
#include "shell/ReminderSetting.h"

#include <QLocale>

namespace {

const QDate Today(2025, 6, 15);

bool scramblable(const QString& text)
{
    for (const QChar character : text) {
        const std::optional<int> code = ansi::codeOf(character);
        if (!code || *code + 85 > 255)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = inputUtf16(data, size);
    const QString decoded = DecodeSetting(text);
    if (scramblable(text))
        FUZZ_CHECK(DecodeSetting(EncodeSetting(text)) == text);

    if (const std::optional<QDate> date = ReadDateText(decoded, Today))
        FUZZ_CHECK(date->isValid());
    if (const std::optional<QDate> date = ReadDateText(text, Today))
        FUZZ_CHECK(date->isValid());

    if (size >= 4) {
        // A day of the years 1 to 9999, which a four-digit year can write.
        const qint64 day = qint64(data[0] | data[1] << 8 | data[2] << 16) % QDate(1, 1, 1).daysTo(QDate(9999, 12, 31));
        const QDate written = QDate(1, 1, 1).addDays(day);
        FUZZ_CHECK(ReadDateText(DecodeSetting(EncodeSetting(DateText(written))), Today) == written);
    }
    return 0;
}
