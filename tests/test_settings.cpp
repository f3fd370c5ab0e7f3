/*
 * Checks the single-byte code page that maps codes 0 to 255 to characters, the setting cipher
 * built on it, the per-application settings store, and the date text kept in settings.
 * EncodeSetting raises each character's page code by 85 and DecodeSetting lowers it by 85; a
 * character is dropped when the shifted code leaves 0 to 255 or when the character is not on the
 * page, and the rows trace both edges. settings::write and settings::read are checked with keys
 * and values holding every page character. DateText and ReadDateText run under several default
 * locales, each set through a scoped DefaultLocale so that no locale leaks into the next test.
 */
#include "core/platform/ansi.h"
#include "core/platform/settings.h"
#include "core/shell/ReminderSetting.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include <QLocale>
#include <QTest>

namespace {

// Builds text from page codes through ansi::characterOf, so the expected cipher output can be
// written as numbers. An empty list gives an empty string.
QString fromCodes(const QList<int>& codes)
{
    QString text;
    for (const int code : codes)
        text += ansi::characterOf(code);
    return text;
}

// Both ends are inclusive, so codeRange(0, 170) holds 171 characters. A first code above the last
// gives an empty string.
QString codeRange(int first, int last)
{
    QList<int> codes;
    for (int code = first; code <= last; ++code)
        codes << code;
    return fromCodes(codes);
}

// Sets the locale the short date pattern comes from, for one test.
class DefaultLocale {
public:
    // m_previous is a member, so it is default-constructed from the locale that is the default
    // before this body runs. That order is what lets the destructor put the earlier locale back.
    explicit DefaultLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    // Runs when the test's scope ends, including after a failed QCOMPARE returns early, so a row's
    // locale never reaches the next row.
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

// QTest runs each private slot that has a matching *_data slot once for every row that table adds.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void codePageHasOneCharacterPerCode_data();
    void codePageHasOneCharacterPerCode();
    void encodeShiftsCodesUp_data();
    void encodeShiftsCodesUp();
    void decodeShiftsCodesDown_data();
    void decodeShiftsCodesDown();
    void decodeRestoresTextOfCodesUpTo170();
    void storeKeepsEveryCodePageCharacter();
    void storeKeepsApplicationsApart();
    void dateTextUsesShortPatternWithFourDigitYear_data();
    void dateTextUsesShortPatternWithFourDigitYear();
    void readDateText_data();
    void readDateText();
};

void TestSettings::codePageHasOneCharacterPerCode_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("code");
    QTest::newRow("ASCII") << QChar(u'A') << 65;
    QTest::newRow("euro") << QChar(u'\u20AC') << 0x80;
    // U+0081 keeps code 0x81 of its own, while code 0x80 belongs to the euro, so U+0080 has no
    // code at all. The rows pin both sides of that.
    QTest::newRow("unassigned 0x81") << QChar(u'\u0081') << 0x81;
    QTest::newRow("trade mark") << QChar(u'\u2122') << 0x99;
    QTest::newRow("Y diaeresis") << QChar(u'\u0178') << 0x9F;
    QTest::newRow("no-break space") << QChar(u'\u00A0') << 0xA0;
    QTest::newRow("y diaeresis") << QChar(u'\u00FF') << 0xFF;
    QTest::newRow("C1 control the page replaces") << QChar(u'\u0080') << -1;
    QTest::newRow("outside the page") << QChar(u'\u4E00') << -1;
}

void TestSettings::codePageHasOneCharacterPerCode()
{
    QFETCH(QChar, character);
    QFETCH(int, code);
    // value_or(-1) turns "no code" into the -1 that the column uses for characters off the page.
    QCOMPARE(ansi::codeOf(character).value_or(-1), code);
    // Only characters that have a code can be checked back through characterOf.
    if (code >= 0)
        QCOMPARE(ansi::characterOf(code), character);

    // Each row also checks that all 256 codes round-trip, so two codes that shared one character
    // would fail here.
    for (int each = 0; each <= 255; ++each)
        QCOMPARE(ansi::codeOf(ansi::characterOf(each)), std::optional<int>(each));
}

void TestSettings::encodeShiftsCodesUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << QString() << QString();
    // 'a' is code 97, and 97 + 85 = 182; 'b' and 'c' follow as 183 and 184.
    QTest::newRow("abc") << QStringLiteral("abc") << fromCodes({182, 183, 184});
    QTest::newRow("key name") << QStringLiteral("Duration") << fromCodes({153, 202, 199, 182, 201, 190, 196, 195});
    // '«' is code 171, and 171 + 85 = 256 is past the page, so only 'a' and 'b' survive.
    QTest::newRow("code 171 would pass 255") << QStringLiteral("a\u00ABb") << fromCodes({182, 183});
    QTest::newRow("character outside the page") << QStringLiteral("a\u4E00b") << fromCodes({182, 183});
    // U+2122 is code 0x99 (153) on the page, so it encodes as 153 + 85 = 238.
    QTest::newRow("high code page character") << QStringLiteral("\u2122") << fromCodes({0x99 + 85});
}

void TestSettings::encodeShiftsCodesUp()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeSetting(text), encoded);
}

void TestSettings::decodeShiftsCodesDown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("abc") << fromCodes({182, 183, 184}) << QStringLiteral("abc");
    // 84 − 85 = −1 falls below the page, so that character is dropped and only 182, which is 'a',
    // remains.
    QTest::newRow("code 84 would fall below 0") << fromCodes({84, 182}) << QStringLiteral("a");
    // The euro is code 128, and 128 − 85 = 43, which is the code of '+'.
    QTest::newRow("euro") << QStringLiteral("\u20AC") << QStringLiteral("+");
    QTest::newRow("character outside the page") << QStringLiteral("\u4E00") + fromCodes({182}) << QStringLiteral("a");
}

void TestSettings::decodeShiftsCodesDown()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeSetting(text), decoded);
}

void TestSettings::decodeRestoresTextOfCodesUpTo170()
{
    // 170 is the highest code whose shifted value, 255, stays on the page. The size check
    // therefore proves that no character was dropped.
    const QString text = codeRange(0, 170);
    QCOMPARE(EncodeSetting(text).size(), text.size());
    QCOMPARE(DecodeSetting(EncodeSetting(text)), text);
}

void TestSettings::storeKeepsEveryCodePageCharacter()
{
    TempSettings store;
    // All 256 page characters are used as both key and value, including code 0 and the path
    // separators.
    const QString everything = codeRange(0, 255);
    QVERIFY(settings::write("app", "Settings", everything, everything).ok());
    QVERIFY(settings::write("app", "Settings", "plain", "first").ok());
    // A second write to the same key leaves only the second value.
    QVERIFY(settings::write("app", "Settings", "plain", "second").ok());

    QCOMPARE(settings::read("app", "Settings", everything), everything);
    QCOMPARE(settings::read("app", "Settings", "plain"), QStringLiteral("second"));
    // A key that was never written reads as a null QString.
    QCOMPARE(settings::read("app", "Settings", "absent"), QString());

    // '/' and '\\' in a key must not act as group separators. The two keys stay distinct and keep
    // their own values.
    QVERIFY(settings::write("app", "Settings", "a/b", "slash").ok());
    QVERIFY(settings::write("app", "Settings", "a\\b", "backslash").ok());
    QCOMPARE(settings::read("app", "Settings", "a/b"), QStringLiteral("slash"));
    QCOMPARE(settings::read("app", "Settings", "a\\b"), QStringLiteral("backslash"));
}

void TestSettings::storeKeepsApplicationsApart()
{
    TempSettings store;
    QVERIFY(settings::write("one", "Settings", "key", "value").ok());
    // Each application has its own store, so "two" sees nothing that "one" wrote.
    QCOMPARE(settings::read("two", "Settings", "key"), QString());
    // The store file is the application name plus ".ini", inside the folder of the temporary
    // store.
    QCOMPARE(settings::storeFile("one"), QDir(store.path()).filePath("one.ini"));
    QVERIFY(QFileInfo::exists(settings::storeFile("one")));
}

void TestSettings::dateTextUsesShortPatternWithFourDigitYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // Every row formats 4 March 2024. A locale whose short pattern has a two-digit year must still
    // give four digits.
    QTest::newRow("C") << "C"
                       << "4 Mar 2024";
    QTest::newRow("en_US, two-digit pattern") << "en_US"
                                              << "3/4/2024";
    QTest::newRow("de_DE, two-digit pattern") << "de_DE"
                                              << "04.03.2024";
    QTest::newRow("ja_JP, year first") << "ja_JP"
                                       << "2024/03/04";
    // These two rows, named for patterns holding characters off the page, both expect the
    // year-month-day form.
    QTest::newRow("ar_EG, marks outside the page") << "ar_EG"
                                                   << "2024-03-04";
    QTest::newRow("bg_BG, quoted letter outside the page") << "bg_BG"
                                                           << "2024-03-04";
}

void TestSettings::dateTextUsesShortPatternWithFourDigitYear()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const DefaultLocale system(locale);
    const QDate date(2024, 3, 4);
    QCOMPARE(DateText(date), text);
    // The text must survive the cipher round-trip and read back, with the formatted date as the
    // reference, as the same date in the same locale.
    QCOMPARE(ReadDateText(DecodeSetting(EncodeSetting(DateText(date))), date), std::optional<QDate>(date));
}

void TestSettings::readDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("four-digit year") << "6/5/1925" << QDate(1925, 6, 5);
    // Against 15 June 2025, "25" becomes 2025. "76" becomes 1976 because 16 June 1976 is within 49
    // years back, but "75" becomes 2075 because 14 June 1975 is more than 50 years back.
    QTest::newRow("two-digit year of this century") << "6/5/25" << QDate(2025, 6, 5);
    QTest::newRow("two-digit year 49 years back") << "6/16/76" << QDate(1976, 6, 16);
    QTest::newRow("two-digit year past 50 years back") << "6/14/75" << QDate(2075, 6, 14);
    QTest::newRow("leap day, two-digit year") << "2/29/24" << QDate(2024, 2, 29);
    QTest::newRow("year-month-day") << "2024-03-04" << QDate(2024, 3, 4);
    // Text that is no date, an impossible day and empty text all read as nullopt, which the test
    // compares as a null QDate.
    QTest::newRow("no date") << "yesterday" << QDate();
    QTest::newRow("day out of range") << "2/30/2024" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestSettings::readDateText()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // en_US fixes the month/day order, so "6/5/…" reads as 5 June.
    const DefaultLocale system("en_US");
    // value_or(QDate()) maps nullopt to a null QDate, so the rows that expect a failure compare
    // equal.
    const std::optional<QDate> read = ReadDateText(text, QDate(2025, 6, 15));
    QCOMPARE(read.value_or(QDate()), date);
}

CARDIVEX_CORE_TEST_MAIN(TestSettings)
#include "test_settings.moc"
