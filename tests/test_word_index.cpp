// Keywords found by any of their words: the word index, and the lists of the term page.
#include "core/lookup/KeywordIndex.h"
#include "core/lookup/TermPageMatches.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include <QTest>

// QTest runs each private slot as a test, and a slot ending in _data fills a table that the slot
// of the same name then runs once per row.
class TestWordIndex : public QObject {
    Q_OBJECT

private slots:
    void findsKeywordsByAnyWord_data();
    void findsKeywordsByAnyWord();
    void rareWordsNarrowLookUpsToTheSameRows_data();
    void rareWordsNarrowLookUpsToTheSameRows();
    void termPageListsKeywordsWithWordsOnce();
    void tellsOneKeywordListedTwice();
};

// Each row gives a term and the keywords expected back, in table order: "CUPS" finds "Two of
// Cups", then "Ace of Cups", then "10 of Cups", as the table lists them.
void TestWordIndex::findsKeywordsByAnyWord_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a whole word") << "hermit" << QStringList{"The Hermit"};
    QTest::newRow("every keyword with it, table order")
        << "CUPS" << QStringList{"Two of Cups", "Ace of Cups", "10 of Cups"};
    QTest::newRow("words in any order") << "cups two" << QStringList{"Two of Cups"};
    // Spaces around the term are ignored, and "tow" begins "Tower" in three keywords but not
    // "Two".
    QTest::newRow("beginnings of words") << "  tow " << QStringList{"The Tower", "Tower", "Towering Heights"};
    // A repeated word, and "t", which begins "tower", narrow nothing further, so the result is
    // that of "tower" alone.
    QTest::newRow("a word twice, and one that begins another")
        << "tower t tower" << QStringList{"The Tower", "Tower", "Towering Heights"};
    QTest::newRow("digits are a word") << "10 cups" << QStringList{"10 of Cups"};
    QTest::newRow("split at punctuation") << "rebirth-death" << QStringList{"Death & Rebirth"};
    QTest::newRow("every word must be found") << "two cups wands" << QStringList{};
    QTest::newRow("the middle of a word is no beginning") << "ermit" << QStringList{};
    QTest::newRow("longer than the word") << "towers" << QStringList{};
    // "Towering Heights" is followed in the table by "Knight", so "heightsk" would match only if
    // one keyword's words ran into the next.
    QTest::newRow("never across two keywords") << "heightsk" << QStringList{};
    QTest::newRow("no word in the term") << " & - " << QStringList{};
    QTest::newRow("no match") << "zzz" << QStringList{};
    QTest::newRow("accented, any case") << "LÉV" << QStringList{"Éliphas Lévi"};
    // "ö" is a letter and does not split "Königrufen", so "rufen" lies inside a word and is not
    // found.
    QTest::newRow("after a non-ASCII letter") << "rufen" << QStringList{};
    QTest::newRow("Cyrillic") << "таро" << QStringList{"Большой Таро"};
    // Split at the mark, "Cafe\u0301s" would hold a word "s".
    QTest::newRow("a mark belongs to its letter") << "s" << QStringList{};
    QTest::newRow("a word with a mark") << QStringLiteral("cafe\u0301s")
                                        << QStringList{QStringLiteral("Cafe\u0301s Tarot")};
}

// Keywords found by the beginnings of their words. The table holds keywords beyond ASCII,
// which the index keeps apart, between plain ones.
void TestWordIndex::findsKeywordsByAnyWord()
{
    QFETCH(QString, term);
    const QStringList keywords = {"The Tower",
                                  "Two of Cups",
                                  "Ace of Cups",
                                  "Königrufen",
                                  "Tower",
                                  "The Hermit",
                                  "Éliphas Lévi",
                                  "Death & Rebirth",
                                  "Большой Таро",
                                  "10 of Cups",
                                  "Towering Heights",
                                  "Knight",
                                  "Two of Wands",
                                  QStringLiteral("Cafe\u0301s Tarot")};
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords);
    QTEST(keywordsOf(index, index.WordMatches(term)), "expected");
}

// Rows cover whole and partial last words, a word of symbols alone, non-ASCII letters, a combining
// dot, numbers where one card's number begins others', a term no keyword begins, and the empty
// term.
void TestWordIndex::rareWordsNarrowLookUpsToTheSameRows_data()
{
    QTest::addColumn<QString>("term");
    for (const char* term : {"tower", "the tower", "the t", "tower c", "death & r", "death &", "kö", "i\u0307stanbul d",
                             "éliphas lévi", "card 7", "card 77", "&", "towers", ""})
        QTest::newRow(term) << QString::fromUtf8(term);
}

// Find and the exact search look only at the rows whose words the term's rare words begin, and
// walk every row for other terms: either way they find what a walk with the plain comparison finds.
void TestWordIndex::rareWordsNarrowLookUpsToTheSameRows()
{
    QFETCH(QString, term);
    QStringList keywords = {"The Tower",     "tower card",      "Tower",        "Königrufen",
                            "İstanbul Deck", "Death & Rebirth", "Éliphas Lévi", "the TOWER"};
    // A hundred "Card n" rows make "card" a word of most rows; "card 7" then also needs "7", which
    // begins the numbers of eleven cards, 7 and 70 to 79.
    for (int n = 1; n <= 100; ++n)
        keywords << QStringLiteral("Card %1").arg(n);
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords);
    QStringList beginning;
    QString equal;
    // The reference answer comes from a walk over every keyword: all those ExactMatch accepts, in
    // table order, and the first whose lower case equals the term.
    for (const QString& keyword : keywords) {
        if (ExactMatch(keyword, term))
            beginning << keyword;
        // Only the first equal keyword is kept: "the tower" equals both "The Tower" and "the
        // TOWER", and Find must return "The Tower".
        if (equal.isEmpty() && keyword.toLower() == term)
            equal = keyword;
    }
    QCOMPARE(keywordsOf(index, index.ExactMatches(term)), beginning);
    const LookupResult found = index.Find(term);
    // For "tower c" no keyword is equal, so found must be false and keyword empty.
    QCOMPARE(found.found, !equal.isEmpty());
    QCOMPARE(found.keyword, equal);
}

// A term page lists the keywords that begin with the term, then those that have its words and
// are not listed already, each list cut to the first few.
void TestWordIndex::termPageListsKeywordsWithWordsOnce()
{
    // Every one of these 64 keywords has a word beginning "tower"; the 60 cards make the second
    // list longer than the page shows.
    QStringList keywords = {"The Tower", "Tower", "tower card", "Tarot of the Towers"};
    for (int n = 1; n <= 60; ++n)
        keywords << QStringLiteral("Card %1 of the Tower").arg(n);
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords);
    const TermMatches matches = TermPageMatches(index, index.ExactMatches("tower"), index.WordMatches("tower"));
    QStringList shown, withWords;
    for (const KeywordLink& match : matches.shown)
        shown << match.keyword;
    for (const KeywordLink& match : matches.withWords.shown)
        withWords << match.keyword;
    // Only "Tower" and "tower card" begin with "tower"; "The Tower" has the word but not the
    // start, so it goes to the second list.
    QCOMPARE(shown, QStringList({"Tower", "tower card"}));
    QCOMPARE(matches.count, 2);
    // The 64 keywords less the two listed first leave 62, counted in full though only
    // TermPageMatchLimit of them are shown, in table order.
    QCOMPARE(matches.withWords.count, 62);
    QCOMPARE(withWords.size(), TermPageMatchLimit);
    QCOMPARE(withWords.mid(0, 3), QStringList({"The Tower", "Tarot of the Towers", "Card 1 of the Tower"}));
}

// Rows 0 and 1, or the accented 3 and 4, differ only in case and name one keyword, as a single row
// does; adding "The Hermits" or giving no row at all does not.
void TestWordIndex::tellsOneKeywordListedTwice()
{
    const KeywordIndex index =
        KeywordIndex::OfKeywords({"The Hermit", "the HERMIT", "The Hermits", "Éclair", "ÉCLAIR"});
    QVERIFY(NamesOneKeyword(index, {0, 1}));
    QVERIFY(NamesOneKeyword(index, {3, 4}));
    QVERIFY(NamesOneKeyword(index, {2}));
    QVERIFY(!NamesOneKeyword(index, {0, 1, 2}));
    QVERIFY(!NamesOneKeyword(index, {}));
}

CARDIVEX_CORE_TEST_MAIN(TestWordIndex)
#include "test_word_index.moc"
