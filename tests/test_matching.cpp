/*
 * Tests keyword matching and the cached keyword index. Pure text helpers (StripWildcards,
 * TrimSpaces, BoundedEditDistance) are checked on strings, and KeywordIndex::OfKeywords builds
 * indexes in memory for exact, wildcard and nearest matches. File-backed tests write a dictionary
 * into a TempAppDir and read it through KeywordIndexCache::Current. They then change the file in
 * the five ways of Changes to check that the next read, or the start-up ReadAhead, sees the file
 * as it now is. A separate connection holding BEGIN EXCLUSIVE keeps the read-ahead waiting, so a
 * change can land while it runs.
 */
#include "core/dictionary/modDB.h"
#include "core/lookup/EditDistance.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/lookup/modDict.h"
#include "core/update/DictionaryMerge.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QRandomGenerator>
#include <numeric>

namespace {

// Another program's change to the file: one statement on a connection of its own, waiting as
// a program would while a reader holds the file.
bool changeOnTheSide(const QString& path, const char* sql)
{
    // Opens a connection of its own, read-write; a 2000 ms busy timeout makes the statement wait
    // for a reader's lock instead of failing at once.
    sqlite3* db = nullptr;
    const QByteArray key = "PRAGMA key = '" + DictionaryPassword.toUtf8() + "';";
    const bool done =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, 2000) == SQLITE_OK &&
        sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs whatever the outcome, including after a failed open.
    sqlite3_close_v2(db);
    return done;
}

// Makes one of the changes the index must notice; false when the change itself failed.
bool applyChange(const QString& change, const TempAppDir& dir)
{
    const QString path = dir.dictionaryPath();
    // "Moons" and "Stars" have the same length, matching this change's row name "same size, in
    // place".
    if (change == "rename")
        return changeOnTheSide(path, "UPDATE tarot SET Key = 'Stars' WHERE Key = 'Moons';");
    if (change == "replace") {
        dir.writeDictionary({{"The Moon", "m", {}}});
        return true;
    }
    if (change == "merge") {
        // A one-row update file marked with UpdateMarker is merged in; success requires exactly
        // one row added.
        const QString update = dir.filePath(QStringLiteral("update.mdb"));
        return CreateDictionaryFile(update, {{"The Sun", "s", UpdateMarker}}).ok() &&
               MergeUpdateFile(update, path).added == 1;
    }
    if (change == "remove")
        return QFile::remove(path);
    // Any other change name, here "garbage", overwrites the file in place with as many 'z' bytes
    // as it holds; a zero-length file would write nothing and report failure.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(QByteArray(int(file.size()), 'z')) > 0;
}

// One data row shared by both change tests: the keywords expected after the change, and a text the
// read's error must contain, empty when the read must succeed.
struct Change {
    const char* name;
    QString change; // as applyChange takes it
    QStringList keywords;
    QString error;
};

const Change Changes[] = {
    {"same size, in place", "rename", {"Tower", "Stars"}, {}},
    {"replaced by a new file", "replace", {"The Moon"}, {}},
    {"merged into", "merge", {"Tower", "Moons", "The Sun"}, {}},
    {"removed", "remove", {}, "does not exist"},
    {"overwritten with garbage", "garbage", {}, "cannot be read"},
};

// How many of this process's open files are the file at `path`.
int timesOpen(const QString& path)
{
    // Compares the canonical path with the symlink target of each entry in /proc/self/fd, counting
    // this process's descriptors on the file; used to see that the read-ahead has opened it.
    const QString file = QFileInfo(path).canonicalFilePath();
    int times = 0;
    for (const QFileInfo& open : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
        times += open.symLinkTarget() == file;
    return times;
}

// The keywords of the whole index, in table order.
QStringList allKeywordsOf(const KeywordIndex& index)
{
    // Indices 0 to size-1 select every row in table order.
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
    void givesKeywordsBackAsStored();
    void givesLinksBackAsStored();
    void measuresEditDistanceUpToBound();
    void findsNearestKeywords_data();
    void findsNearestKeywords();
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
    // Every asterisk, wherever it stands, is removed; spaces are kept.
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
    // Only the space character is trimmed, so tabs at either end stay.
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
    // An exact match is a case-insensitive prefix, returned in table order with duplicates kept.
    QTest::newRow("prefix, any case, duplicates kept")
        << false << "tower" << QStringList{"Tower", "tower card", "Tower", "towering "};
    QTest::newRow("prefix longer than keyword") << false << "tower cards" << QStringList{};
    // An empty prefix lists every keyword, the empty one included.
    QTest::newRow("empty prefix lists all") << false << "" << Keywords;
    QTest::newRow("prefix with umlaut") << false << "kö" << QStringList{"Königrufen"};
    QTest::newRow("prefix with accent capital") << false << "éli" << QStringList{"Éliphas Lévi"};
    QTest::newRow("prefix Cyrillic") << false << "та" << QStringList{"Таро"};
    QTest::newRow("no match") << false << "zzz" << QStringList{};
    QTest::newRow("substring anywhere") << true << "tow"
                                        << QStringList{"The Tower", "Tower", "tower card", "Tower", "towering "};
    QTest::newRow("substring after stripping t*r") << true << "tr" << QStringList{"Strength", "Straße"};
    // The trailing space counts: "tower " matches "tower card" but not "towering ".
    QTest::newRow("trailing space in pattern") << true << "tower " << QStringList{"tower card"};
    // An empty wildcard pattern leaves out the empty keyword, unlike an empty prefix.
    QTest::newRow("empty pattern skips empty keyword")
        << true << "" << QStringList{"The Tower", "Tower",  "tower card", "Strength",  "Königrufen",   "Éliphas Lévi",
                                     "Таро",      "Straße", "Tower",      "towering ", "İstanbul Deck"};
    QTest::newRow("sharp s") << true << "ße" << QStringList{"Straße"};
    QTest::newRow("Cyrillic inside") << true << "ар" << QStringList{"Таро"};
    QTest::newRow("accented inside") << true << "lévi" << QStringList{"Éliphas Lévi"};
    QTest::newRow("dotted capital I") << true << "deck" << QStringList{"İstanbul Deck"};
    // The prefix typed as i followed by a combining dot matches nothing.
    QTest::newRow("dotted capital I grows when lowered") << false << "i̇st" << QStringList{};
    // "Tower" ends in "r" and the next keyword, "towering ", begins "to", yet "rto" finds nothing:
    // a match never spans two keywords.
    QTest::newRow("never across two keywords") << true << "rto" << QStringList{};
    // "Königrufen" follows the empty keyword, and a substring at its very start still matches.
    QTest::newRow("substring opening the keyword after an empty one") << true << "kön" << QStringList{"Königrufen"};
}

void TestMatching::matchesKeywords()
{
    QFETCH(bool, wildcard);
    QFETCH(QString, term);
    const KeywordIndex index = KeywordIndex::OfKeywords(Keywords);
    // Match functions return row indices; keywordsOf turns them back into strings.
    QTEST(keywordsOf(index, wildcard ? index.WildcardMatches(term) : index.ExactMatches(term)), "expected");
}

// Capitals are kept apart from the lower-cased text, and keywords that are not plain ASCII as
// they are: every keyword comes back byte for byte, wherever its capitals fall.
void TestMatching::givesKeywordsBackAsStored()
{
    // Capitals at the start, at the end and in long runs, plus the ASCII neighbours of A to Z (@ [
    // ` {), must all come back unchanged.
    const QStringList stored =
        Keywords + QStringList{"ALL CAPITALS AND 64 MORE: ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ THEN DONE",
                               "aZ",
                               "Z",
                               "ends in Z",
                               "mixed Ünïcode AND ascii",
                               "lower"};
    QCOMPARE(allKeywordsOf(KeywordIndex::OfKeywords(stored)), stored);
}

// A link is kept as what it shares with the one before and what follows: every link comes back as
// stored, wherever the shared part ends, however long it is, and past rows without a link.
void TestMatching::givesLinksBackAsStored()
{
    const QString site = QStringLiteral("https://en.wikipedia.org/wiki/");
    const QString longPath = site + QString(300, QLatin1Char('x'));
    std::vector<DictionaryRow> rows;
    for (int row = 0; row < 40; ++row)
        rows.push_back({QStringLiteral("Card %1").arg(row), site + QStringLiteral("Card_%1").arg(row), {}});
    // Row 3 has a null link and row 4 an empty one; rows 5 and 6 share a prefix ending inside a
    // non-ASCII word; rows 20 and 21 share over 300 characters; row 22 shares nothing with row 21.
    rows[3].Link = std::nullopt;
    rows[4].Link = QString();
    rows[5].Link = site + QStringLiteral("Königrufen");
    rows[6].Link = site + QStringLiteral("Königsruf");
    rows[20].Link = longPath + QStringLiteral("a");
    rows[21].Link = longPath + QStringLiteral("b");
    rows[22].Link = QStringLiteral("https://example.org/");
    TempAppDir dir;
    dir.writeDictionary(rows);
    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    QVERIFY(dictionary.Current(dir.dictionaryPath(), index));
    QCOMPARE(index->size(), int(rows.size()));
    for (int row = 0; row < index->size(); ++row)
        QCOMPARE(index->link(row), rows[size_t(row)].Link);
}

// The whole distance table, for comparison.
int plainEditDistance(const std::u32string& a, const std::u32string& b)
{
    std::vector<int> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int substituted = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            diagonal = row[j];
            row[j] = std::min({substituted, row[j] + 1, row[j - 1] + 1});
        }
    }
    return row.back();
}

// Random texts over a small alphabet, so that near texts are common, of every length up to past
// a machine word; the bit-parallel measure must agree with the whole table wherever it matters.
void TestMatching::measuresEditDistanceUpToBound()
{
    // A fixed seed makes any failure repeatable.
    QRandomGenerator random(20261213);
    const std::u32string alphabet = U"abcé";
    const auto randomText = [&](int size) {
        std::u32string text;
        for (int i = 0; i < size; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        // Pattern lengths from 0 to 71 reach past a 64-bit word.
        const std::u32string pattern = randomText(random.bounded(72));
        std::u32string text = pattern;
        // Applies up to three random substitutions; in half the rounds the text is then replaced
        // by random text whose length differs from the pattern's by up to 2.
        for (int edits = random.bounded(4); edits > 0 && !text.empty(); --edits)
            text[size_t(random.bounded(int(text.size())))] = alphabet[random.bounded(int(alphabet.size()))];
        if (random.bounded(2))
            text = randomText(std::max(0, int(pattern.size()) + random.bounded(5) - 2));
        const int bound = 1 + random.bounded(2);
        // The bound is 1 or 2, and any distance above it is reported as bound + 1, so the
        // full-table answer is capped the same way.
        const int expected = std::min(plainEditDistance(pattern, text), bound + 1);
        const BoundedEditDistance distance(pattern, bound);
        QCOMPARE(distance.to(text), expected);
        // The ASCII path is checked only when every code point is below 128.
        if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 128; }))
            QCOMPARE(distance.toAscii(std::string(text.begin(), text.end())), expected);
    }
}

void TestMatching::findsNearestKeywords_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("nearest");
    const QStringList deck = {"The Tower", "The Lovers", "The Towers", "Temperance", "the tower", "The Power"};
    // "teh towr" is three edits from "the tower" (a swap costs two and the missing e one), beyond
    // the limit.
    QTest::newRow("three edits are too many") << deck << "teh towr" << QStringList{};
    QTest::newRow("nearest first, each keyword once")
        << deck << "THE TOWER" << QStringList{"The Tower", "The Towers", "The Power"};
    QTest::newRow("a swap is two edits") << deck << "hte tower" << QStringList{"The Tower"};
    const QStringList short_ = {"Sun", "Sin", "Moon", "Son", "Suns"};
    // For a short term one edit is allowed: "sxn" is one substitution from Sun, Sin and Son, while
    // "Suns" needs two.
    QTest::newRow("one edit for a short term, table order") << short_ << "sxn" << QStringList{"Sun", "Sin", "Son"};
    QTest::newRow("not two for a short term") << short_ << "sxnx" << QStringList{};
    // Distance 0, then four keywords at 1; the two at distance 2 fall past the limit of five.
    QTest::newRow("at most five") << QStringList{"aaaaa", "aaaab", "aaabb", "aaaac", "aaacc", "aaaad", "aaaae"}
                                  << "aaaaa" << QStringList{"aaaaa", "aaaab", "aaaac", "aaaad", "aaaae"};
    QTest::newRow("beyond ASCII") << QStringList{"Königrufen", "Tarock"} << "KÖNIGRUFN" << QStringList{"Königrufen"};
    QTest::newRow("ASCII term, accented keyword")
        << QStringList{"Éliphas Lévi"} << "eliphas levi" << QStringList{"Éliphas Lévi"};
    const QString longKeyword = QString(70, QLatin1Char('x')) + QStringLiteral(" deck");
    // A 75-character keyword against a 73-character term missing two letters: two edits, checked
    // across a word boundary.
    QTest::newRow("longer than a machine word")
        << QStringList{longKeyword} << QString(69, QLatin1Char('x')) + QStringLiteral(" dek")
        << QStringList{longKeyword};
    QTest::newRow("empty term") << deck << "" << QStringList{};
}

void TestMatching::findsNearestKeywords()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, term);
    const KeywordIndex index = KeywordIndex::OfKeywords(keywords);
    QTEST(keywordsOf(index, index.NearestKeywords(term, 5)), "nearest");
}

void TestMatching::findsFirstKeywordInTableOrder_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("link");
    QTest::newRow("any case") << "THE TOWER" << true << "first";
    QTest::newRow("not a prefix match") << "the tow" << false << "";
    // Find compares whole keys case-insensitively, and the first row in table order wins: "THE
    // TOWER" gives row 0's "first", not row 3's "second"; " Spaced " keeps its spaces, so "spaced"
    // is not equal.
    QTest::newRow("stored spaces never match") << "spaced" << false << "";
    QTest::newRow("non-ASCII") << "KÖNIGRUFEN" << true << "k";
    // The key is found even though its link is null, which reads as an empty link.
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
    for (const Change& change : Changes)
        QTest::newRow(change.name) << change.change << change.keywords << change.error;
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
    // Two reads of an unchanged file give the same shared index object.
    QCOMPARE(after, before); // nothing changed: the same index

    QVERIFY(applyChange(change, dir));
    const Status read = dictionary.Current(path, after);
    // Reads again after the change; when the row's error is empty, contains holds for any text, so
    // the keywords decide.
    QVERIFY2(read.error().contains(error), qPrintable(read.error()));
    if (error.isEmpty())
        QTEST(allKeywordsOf(*after), "keywords");
}

void TestMatching::readAheadSeesChangesMadeBeforeItIsTaken_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("error");
    // Every change is tried both while the read-ahead waits and after it has landed.
    for (const bool whileReading : {true, false})
        for (const Change& change : Changes)
            QTest::addRow("%s, %s", whileReading ? "while read" : "once read", change.name)
                << whileReading << change.change << change.keywords << change.error;
}

// Start-up reads the file on a worker while the program makes its windows; whether the change
// comes while that read is under way or after it landed, the list the window takes shows the
// file as it is. A lock held from before the read keeps the read waiting once it has the file
// open: a change to the file itself comes while it waits, one made through the database (which
// waits for the lock) once it goes on; either way after the read began.
void TestMatching::readAheadSeesChangesMadeBeforeItIsTaken()
{
    QFETCH(bool, whileReading);
    QFETCH(QString, change);
    QFETCH(QString, error);
    TempAppDir dir;
    const QString path = dir.dictionaryPath();
    dir.writeDictionary({{"Tower", "t", {}}, {"Moons", "m", {}}});
    std::unique_ptr<Connection> lock;
    if (whileReading) {
        QVERIFY(OpenConnection(lock, path));
        // The lock is taken before the read-ahead starts, so the read opens the file and then
        // waits.
        QCOMPARE(sqlite3_exec(lock->handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    KeywordIndexCache::ReadAhead(path);
    // Rename and merge go through the database and would wait for the lock; the other changes
    // touch the file directly.
    const bool throughTheDatabase = change == "rename" || change == "merge";
    if (whileReading) {
        // Two descriptors means the lock's connection and the read-ahead's, so the read has opened
        // the file.
        QTRY_VERIFY(timesOpen(path) >= 2);
        if (!throughTheDatabase)
            QVERIFY(applyChange(change, dir));
        // Releasing the lock lets the read go on, after any direct file change.
        lock.reset();
    } else {
        // In the once-read case the read-ahead has finished before anything changes.
        QTRY_VERIFY(!KeywordIndexCache::ReadingAhead(path));
    }
    if (!whileReading || throughTheDatabase)
        QVERIFY(applyChange(change, dir));

    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    // A fresh cache must report the file as it is now, not what the read-ahead saw.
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
    // The read-ahead of another path is not handed to a request for this one; the next Current
    // then gives the started file's own keywords.
    QVERIFY(dictionary.Current(asked.dictionaryPath(), index));
    QCOMPARE(allKeywordsOf(*index), QStringList{"The Moon"});
    QVERIFY(dictionary.Current(started.dictionaryPath(), index));
    QCOMPARE(allKeywordsOf(*index), QStringList{"Tower"});
}

CARDIVEX_CORE_TEST_MAIN(TestMatching)
#include "test_matching.moc"
