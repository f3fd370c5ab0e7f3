// The keywords kept between starts: the recent look-ups, the favourites and their files.

#include "core/history/KeywordLists.h"
#include "core/lookup/modDict.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void recentKeywordsKeepEachOnceNewestFirst();
    void favouritesStayInAlphabeticalOrder();
    void parsesStoredLists_data();
    void parsesStoredLists();
    void damagedFileIsSetAsideAndOthersKept_data();
    void damagedFileIsSetAsideAndOthersKept();
    void earlierDamagedListsAreKept();
    void savedListReadsBack();
    void unwritableFolderIsReported();
};

// Duplicates in the starting list are dropped and the first copy is kept, so {b, a, b} becomes {b,
// a}.
void TestHistory::recentKeywordsKeepEachOnceNewestFirst()
{
    RecentKeywords recent({"b", "a", "b"});
    QCOMPARE(recent.keywords(), QStringList({"b", "a"}));
    // Recording a keyword that is already listed moves it to the front instead of adding it again:
    // a then c turn {b, a} into {c, a, b}.
    recent.Record("a");
    recent.Record("c");
    QCOMPARE(recent.keywords(), QStringList({"c", "a", "b"}));
    // Recording Most new keywords on top of three leaves only the Most newest. Most-1 is first and
    // 0 is last, so c, a and b have all been pushed out.
    for (int i = 0; i < RecentKeywords::Most; ++i)
        recent.Record(QString::number(i));
    QCOMPARE(recent.keywords().size(), RecentKeywords::Most);
    QCOMPARE(recent.keywords().first(), QString::number(RecentKeywords::Most - 1));
    QCOMPARE(recent.keywords().last(), QStringLiteral("0"));
    recent.Clear();
    QVERIFY(recent.keywords().isEmpty());
}

void TestHistory::favouritesStayInAlphabeticalOrder()
{
    // Favourites drop duplicates and sort, but not by character code: "ace of cups" must come
    // before "Death", which a capital D would otherwise precede.
    FavouriteKeywords favourites({"The Tower", "ace of cups", "The Tower"});
    QCOMPARE(favourites.keywords(), QStringList({"ace of cups", "The Tower"}));
    // Toggle returns true when it adds a keyword and false when it removes one, as the second
    // Toggle of Strength shows.
    QVERIFY(favourites.Toggle("Strength"));
    QVERIFY(favourites.Toggle("Death"));
    QCOMPARE(favourites.keywords(), QStringList({"ace of cups", "Death", "Strength", "The Tower"}));
    QVERIFY(!favourites.Toggle("Strength"));
    QVERIFY(!favourites.Contains("Strength"));
    QCOMPARE(favourites.keywords(), QStringList({"ace of cups", "Death", "The Tower"}));
}

void TestHistory::parsesStoredLists_data()
{
    // Each row gives the bytes of a stored file, whether ParseKeywordList takes them, and the
    // keywords it should return.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("keywords");
    // One keyword per line in UTF-8. In the row "not UTF-8" the bytes are not valid UTF-8, so the
    // whole list is refused.
    QTest::newRow("lines") << QByteArray("The Tower\nKönigrufen\n") << true << QStringList{"The Tower", "Königrufen"};
    QTest::newRow("no last line break") << QByteArray("The Tower") << true << QStringList{"The Tower"};
    QTest::newRow("empty") << QByteArray() << true << QStringList{};
    // Exactly MostKeywordCharacters is taken. One character more refuses the whole list, not just
    // that line.
    QTest::newRow("longest keyword") << QByteArray(MostKeywordCharacters, 'x') << true
                                     << QStringList{QString(MostKeywordCharacters, 'x')};
    QTest::newRow("too long a keyword") << QByteArray(MostKeywordCharacters + 1, 'x') << false << QStringList{};
    QTest::newRow("not UTF-8") << QByteArray("K\xf6nigrufen\n") << false << QStringList{};
    QTest::newRow("control character") << QByteArray("The\x01Tower\n") << false << QStringList{};
    // A damaged line refuses the whole list rather than being skipped or trimmed: Windows line
    // ends, an empty line and a line of spaces alike.
    QTest::newRow("Windows line ends") << QByteArray("The Tower\r\nStrength\r\n") << false << QStringList{};
    QTest::newRow("empty line") << QByteArray("The Tower\n\nStrength\n") << false << QStringList{};
    QTest::newRow("spaces only") << QByteArray("   \n") << false << QStringList{};
    // The explicit length 10 keeps the trailing NUL ("The Tower" is 9 bytes). A bare literal would
    // end at the NUL.
    QTest::newRow("a NUL") << QByteArray("The Tower\0", 10) << false << QStringList{};
    // Four keywords against the limit of 3 passed below refuse the list rather than keeping the
    // first three.
    QTest::newRow("more than the most") << QByteArray("a\nb\nc\nd\n") << false << QStringList{};
}

void TestHistory::parsesStoredLists()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, taken);
    // The second argument is the most keywords a list may hold, so the row "more than the most"
    // needs only four lines.
    const std::optional<QStringList> keywords = ParseKeywordList(stored, 3);
    QCOMPARE(keywords.has_value(), taken);
    // The list is read only when taken, since dereferencing an empty optional is undefined.
    if (taken)
        QTEST(*keywords, "keywords");
}

void TestHistory::damagedFileIsSetAsideAndOthersKept_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("why");
    // The explicit length 10 keeps the NUL and the seven letters after it in the stored bytes.
    QTest::newRow("damaged") << QByteArray("\xff\xfe\x00garbage", 10) << "damaged";
    // The limit here is on size: 4 MiB without a line break must be reported as too large, not as
    // damaged.
    QTest::newRow("huge") << QByteArray(4 * 1024 * 1024, 'x') << "too large";
}

// A damaged history is set aside with a message; the favourites beside it are read as they are,
// and the next save of the history starts afresh.
void TestHistory::damagedFileIsSetAsideAndOthersKept()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, why);
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    QFile history(dir.filePath("history"));
    QVERIFY(history.open(QIODevice::WriteOnly) && history.write(stored) == stored.size());
    history.close();
    // A sound favourites file beside the damaged history shows that one bad list does not cost the
    // other.
    QVERIFY(SaveKeywordList(dir.filePath("favourites"), {"The Tower"}).ok());

    // The second argument names the list in the message, and the third is the most keywords it may
    // hold.
    const LoadedKeywords loaded = LoadKeywordList(dir.filePath("history"), "The history", RecentKeywords::Most);
    QVERIFY(loaded.keywords.isEmpty());
    QVERIFY2(loaded.problem.contains(why) && loaded.problem.contains("history.damaged"), qPrintable(loaded.problem));
    // The damaged file is moved, not copied: the plain name is gone, and history.damaged holds the
    // exact bytes, so the next save writes a fresh file.
    QVERIFY(!QFile::exists(dir.filePath("history")));
    QFile aside(dir.filePath("history.damaged"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), stored);

    const LoadedKeywords favourites = LoadKeywordList(dir.filePath("favourites"), "The favourites", 10);
    QCOMPARE(favourites.keywords, QStringList{"The Tower"});
    QVERIFY(favourites.problem.isEmpty());
}

// Each damaged list set aside is kept, the newest under the plain name, up to a few of them.
void TestHistory::earlierDamagedListsAreKept()
{
    const QTemporaryDir folder;
    const QDir dir(folder.path());
    // The control character makes every version damaged, and the number makes each one's bytes
    // differ so that their order can be checked.
    const auto damagedList = [](int n) { return QByteArray("damaged\x01") + QByteArray::number(n); };
    // The loop runs MostListsSetAside + 1 times, one more than may be kept, so the oldest must be
    // dropped.
    for (int n = 0; n <= MostListsSetAside; ++n) {
        QFile history(dir.filePath("history"));
        QVERIFY(history.open(QIODevice::WriteOnly) && history.write(damagedList(n)) > 0);
        history.close();
        const LoadedKeywords loaded = LoadKeywordList(history.fileName(), "The history", RecentKeywords::Most);
        QVERIFY2(loaded.problem.endsWith("set aside as history.damaged."), qPrintable(loaded.problem));
    }
    // Age 0 is the plain name and holds the last version written. With a limit of 3,
    // history.damaged holds 3, .1 holds 2 and .2 holds 1, while version 0 would have been .3.
    for (int age = 0; age < MostListsSetAside; ++age) {
        QFile aside(dir.filePath(age == 0 ? QString("history.damaged") : QString("history.damaged.%1").arg(age)));
        QVERIFY2(aside.open(QIODevice::ReadOnly), qPrintable(aside.fileName()));
        QCOMPARE(aside.readAll(), damagedList(MostListsSetAside - age));
    }
    // No name one past the limit exists, so the oldest version was removed rather than kept under
    // a further number.
    QVERIFY(!QFile::exists(dir.filePath(QString("history.damaged.%1").arg(MostListsSetAside))));
}

void TestHistory::savedListReadsBack()
{
    const QTemporaryDir folder;
    // The folder "deeper" does not exist yet, so SaveKeywordList must create it.
    const QString path = QDir(folder.path()).filePath("deeper/history");
    // A missing file gives an empty list with no problem, unlike a damaged one.
    QCOMPARE(LoadKeywordList(path, "The history", 5).keywords, QStringList{}); // missing: no problem
    QVERIFY(LoadKeywordList(path, "The history", 5).problem.isEmpty());
    const QStringList keywords = {"Königrufen", "The Tower"};
    QVERIFY(SaveKeywordList(path, keywords).ok());
    QCOMPARE(LoadKeywordList(path, "The history", 5).keywords, keywords);
}

void TestHistory::unwritableFolderIsReported()
{
    const QTemporaryDir folder;
    // A plain file named cardivex takes the place of the folder, so creating cardivex/history must
    // fail.
    QFile blocker(QDir(folder.path()).filePath("cardivex"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const Status saved = SaveKeywordList(QDir(folder.path()).filePath("cardivex/history"), {"The Tower"});
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().contains("cannot be written"), qPrintable(saved.error()));
}

CARDIVEX_CORE_TEST_MAIN(TestHistory)
#include "test_history.moc"
