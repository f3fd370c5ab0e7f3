#include "core/lookup/KeywordIndexCache.h"
#include "core/lookup/modDict.h"
#include "core/update/DictionaryMerge.h"
#include "support/Fixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QTest>
#include <numeric>

namespace {

QStringList keywordsOf(const KeywordIndex& index, const std::vector<int>& rows)
{
    QStringList keywords;
    for (int row : rows)
        keywords << index.keyword(row);
    return keywords;
}

// Another program's change to the file: one statement on a connection of its own, waiting as
// a program would while a reader holds the file.
bool changeOnTheSide(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray key = "PRAGMA key = '" + DictionaryPassword.toUtf8() + "';";
    const bool done =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, 2000) == SQLITE_OK &&
        sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return done;
}

// Makes one of the changes the index must notice; false when the change itself failed.
bool applyChange(const QString& change, const TempAppDir& dir)
{
    const QString path = dir.dictionaryPath();
    if (change == "rename")
        return changeOnTheSide(path, "UPDATE tarot SET Key = 'Stars' WHERE Key = 'Moons';");
    if (change == "replace") {
        dir.writeDictionary({{"The Moon", "m", {}}});
        return true;
    }
    if (change == "merge") {
        const QString update = dir.filePath(QStringLiteral("update.mdb"));
        return CreateDictionaryFile(update, {{"The Sun", "s", UpdateMarker}}).ok() &&
               MergeUpdateFile(update, path).added == 1;
    }
    if (change == "remove")
        return QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(QByteArray(int(file.size()), 'z')) > 0;
}

// The keywords of the whole index, in table order.
QStringList allKeywordsOf(const KeywordIndex& index)
{
    std::vector<int> all(size_t(index.size()));
    std::iota(all.begin(), all.end(), 0);
    return keywordsOf(index, all);
}

} // namespace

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
    void seesEveryChangeAtNextRead_data();
    void seesEveryChangeAtNextRead();
    void readAheadSeesChangesMadeBeforeItIsTaken_data();
    void readAheadSeesChangesMadeBeforeItIsTaken();
    void readAheadIsTakenOnlyForItsFile();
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
    QTest::newRow("dotted capital I grows when lowered") << false << "i̇st" << QStringList{};
    QTest::newRow("never across two keywords") << true << "rto" << QStringList{};
    QTest::newRow("substring opening the keyword after an empty one") << true << "kön" << QStringList{"Königrufen"};
}

void TestMatching::matchesKeywords()
{
    QFETCH(bool, wildcard);
    QFETCH(QString, term);
    const KeywordIndex index = KeywordIndex::OfKeywords(Keywords);
    QTEST(keywordsOf(index, wildcard ? index.WildcardMatches(term) : index.ExactMatches(term)), "expected");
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
    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    QVERIFY(dictionary.Current(dir.dictionaryPath(), index));
    const LookupResult result = index->Find(term);
    QCOMPARE(result.found, found);
    QCOMPARE(result.link.value_or(QString()), link);
}

// The index is read once and kept; whoever changes the file, the next read sees it, and a file
// that went away or became unreadable says so as an open would.
void TestMatching::seesEveryChangeAtNextRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("error");
    QTest::newRow("same size, in place") << "rename" << QStringList{"Tower", "Stars"} << "";
    QTest::newRow("replaced by a new file") << "replace" << QStringList{"The Moon"} << "";
    QTest::newRow("merged into") << "merge" << QStringList{"Tower", "Moons", "The Sun"} << "";
    QTest::newRow("removed") << "remove" << QStringList{} << "does not exist";
    QTest::newRow("overwritten with garbage") << "garbage" << QStringList{} << "cannot be read";
}

void TestMatching::seesEveryChangeAtNextRead()
{
    QFETCH(QString, change);
    QFETCH(QString, error);
    TempAppDir dir;
    const QString path = dir.dictionaryPath();
    dir.writeDictionary({{"Tower", "t", {}}, {"Moons", "m", {}}});
    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> before, after;
    QVERIFY(dictionary.Current(path, before));
    QVERIFY(dictionary.Current(path, after));
    QCOMPARE(after, before); // nothing changed: the same index

    QVERIFY(applyChange(change, dir));
    const Status read = dictionary.Current(path, after);
    QVERIFY2(read.error().contains(error), qPrintable(read.error()));
    if (error.isEmpty())
        QTEST(allKeywordsOf(*after), "keywords");
}

void TestMatching::readAheadSeesChangesMadeBeforeItIsTaken_data() { seesEveryChangeAtNextRead_data(); }

// Start-up reads the file on a worker while the program makes its windows; whether the change
// comes before or after that read, the list the window takes shows the file as it is.
void TestMatching::readAheadSeesChangesMadeBeforeItIsTaken()
{
    QFETCH(QString, change);
    QFETCH(QString, error);
    TempAppDir dir;
    dir.writeDictionary({{"Tower", "t", {}}, {"Moons", "m", {}}});
    KeywordIndexCache::ReadAhead(dir.dictionaryPath());
    QVERIFY(applyChange(change, dir));

    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    const Status read = dictionary.Current(dir.dictionaryPath(), index);
    QVERIFY2(read.error().contains(error), qPrintable(read.error()));
    if (error.isEmpty())
        QTEST(allKeywordsOf(*index), "keywords");
}

void TestMatching::readAheadIsTakenOnlyForItsFile()
{
    TempAppDir started, asked;
    started.writeDictionary({{"Tower", "t", {}}});
    asked.writeDictionary({{"The Moon", "m", {}}});
    KeywordIndexCache::ReadAhead(started.dictionaryPath());

    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    QVERIFY(dictionary.Current(asked.dictionaryPath(), index));
    QCOMPARE(allKeywordsOf(*index), QStringList{"The Moon"});
    QVERIFY(dictionary.Current(started.dictionaryPath(), index));
    QCOMPARE(allKeywordsOf(*index), QStringList{"Tower"});
}

QTEST_GUILESS_MAIN(TestMatching)
#include "test_matching.moc"
