#include "core/lookup/modDict.h"
#include "support/Fixtures.h"

#include <QTest>

class TestMatching : public QObject {
    Q_OBJECT

private slots:
    void stripsWildcards_data();
    void stripsWildcards();
    void trimsOnlySpaces_data();
    void trimsOnlySpaces();
    void matchesKeywords_data();
    void matchesKeywords();
    void findsFirstKeywordInTableOrder_data();
    void findsFirstKeywordInTableOrder();
};

void TestMatching::stripsWildcards_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("around") << "*tow*"
                            << "tow";
    QTest::newRow("trailing") << "tow*"
                              << "tow";
    QTest::newRow("inside") << "t*ow"
                            << "tow";
    QTest::newRow("none") << "tow"
                          << "tow";
    QTest::newRow("only asterisks") << "***"
                                    << "";
    QTest::newRow("spaces kept") << " t* r "
                                 << " t r ";
}

void TestMatching::stripsWildcards()
{
    QFETCH(QString, text);
    QTEST(StripWildcards(text), "stripped");
}

void TestMatching::trimsOnlySpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << "  TOWER "
                               << "TOWER";
    QTest::newRow("inner kept") << " The  Tower "
                                << "The  Tower";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("tab is not a space") << "\ttow\t"
                                        << "\ttow\t";
}

void TestMatching::trimsOnlySpaces()
{
    QFETCH(QString, text);
    QTEST(TrimSpaces(text), "trimmed");
}

static const QStringList Keywords = {
    "The Tower",    "Tower", "tower card", "Strength", "",          "Königrufen",
    "Éliphas Lévi", "Таро",  "Straße",     "Tower",    "towering ", "İstanbul Deck",
};

void TestMatching::matchesKeywords_data()
{
    QTest::addColumn<bool>("wildcard");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("prefix, any case, duplicates kept")
        << false << "tower" << QStringList{"Tower", "tower card", "Tower", "towering "};
    QTest::newRow("prefix longer than keyword") << false << "tower cards" << QStringList{};
    QTest::newRow("empty prefix lists all") << false << "" << Keywords;
    QTest::newRow("prefix with umlaut") << false << "kö" << QStringList{"Königrufen"};
    QTest::newRow("prefix with accent capital") << false << "éli" << QStringList{"Éliphas Lévi"};
    QTest::newRow("prefix Cyrillic") << false << "та" << QStringList{"Таро"};
    QTest::newRow("no match") << false << "zzz" << QStringList{};
    QTest::newRow("substring anywhere") << true << "tow"
                                        << QStringList{"The Tower", "Tower", "tower card", "Tower", "towering "};
    QTest::newRow("substring after stripping t*r") << true << "tr" << QStringList{"Strength", "Straße"};
    QTest::newRow("trailing space in pattern") << true << "tower " << QStringList{"tower card"};
    QTest::newRow("empty pattern skips empty keyword")
        << true << "" << QStringList{"The Tower", "Tower",  "tower card", "Strength",  "Königrufen",   "Éliphas Lévi",
                                     "Таро",      "Straße", "Tower",      "towering ", "İstanbul Deck"};
    QTest::newRow("sharp s") << true << "ße" << QStringList{"Straße"};
    QTest::newRow("Cyrillic inside") << true << "ар" << QStringList{"Таро"};
    QTest::newRow("accented inside") << true << "lévi" << QStringList{"Éliphas Lévi"};
    QTest::newRow("dotted capital I") << true << "deck" << QStringList{"İstanbul Deck"};
}

void TestMatching::matchesKeywords()
{
    QFETCH(bool, wildcard);
    QFETCH(QString, term);
    const QStringList matches = wildcard ? WildcardMatches(Keywords, term) : ExactMatches(Keywords, term);
    QTEST(matches, "expected");
}

void TestMatching::findsFirstKeywordInTableOrder_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("link");
    QTest::newRow("any case") << "THE TOWER" << true << "first";
    QTest::newRow("not a prefix match") << "the tow" << false << "";
    QTest::newRow("stored spaces never match") << "spaced" << false << "";
    QTest::newRow("non-ASCII") << "KÖNIGRUFEN" << true << "k";
    QTest::newRow("row without link") << "the fool" << true << "";
}

void TestMatching::findsFirstKeywordInTableOrder()
{
    QFETCH(QString, term);
    QFETCH(bool, found);
    QFETCH(QString, link);
    TempAppDir dir;
    dir.writeDictionary({{"The Tower", "first", {}},
                         {" Spaced ", "s", {}},
                         {std::nullopt, "none", {}},
                         {"the tower", "second", {}},
                         {"Königrufen", "k", {}},
                         {"The Fool", std::nullopt, {}}});
    Dictionary dictionary;
    QVERIFY(OpenDictionary(dictionary, dir.dictionaryPath()));
    const LookupResult result = FindKeyword(*dictionary.rows, term);
    QCOMPARE(result.found, found);
    QCOMPARE(result.link.value_or(QString()), link);
}

QTEST_GUILESS_MAIN(TestMatching)
#include "test_matching.moc"
