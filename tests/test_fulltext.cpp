// The search inside the kept pages: folding, matching, ranking, excerpts, the index's repair and
// the page of results.

#include "core/fulltext/Folding.h"
#include "core/fulltext/SearchIndexer.h"
#include "core/fulltext/SearchResultsPage.h"
#include "core/views/TermPage.h"
#include "support/CoreTestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Six pages written to the index before every test. Their words are chosen so that each findsPages
// row has a known answer.
QList<IndexedPage> fixturePages()
{
    return {
        {"https://example.org/tower", "The Tower", "The Tower",
         "A tall tower struck by lightning. Two figures fall from it into the night."},
        {"https://example.org/wheel", "Wheel of Fortune", "Wheel of Fortune",
         "Fortune struck the king down; behind him a tower of coins rises, and a wheel turns."},
        {"https://example.org/hermit", "The Hermit", "The Hermit",
         "An old man holds a lantern. Readers call it a card of solitude and of the s\u00e9ance."},
        {"https://example.org/cups", "Ace of Cups", "Ace of Cups",
         "A cup, a cup, a cup: the cup overflows. Naive readers in Z\u00fcrich drink from the cup."},
        {"https://example.org/pentacles", "Ten of Pentacles", "Ten of Pentacles",
         "A family stands under an arch; a cup stands on the table among many other things the family owns, "
         "coins, hounds, a grandfather, a castle, banners and a garden beyond the gate."},
        {"https://example.org/fool", "The Fool", "The Fool",
         "The fool walks to the edge with <b>a dog</b> & na\u00efve hope."},
    };
}

// The result keywords in their returned order, which ranksDenserPagesFirst relies on.
QStringList keywordsOf(const SearchOutcome& outcome)
{
    QStringList keywords;
    for (const SearchResult& result : outcome.results)
        keywords << result.keyword;
    return keywords;
}

// Every file in `folder` overwritten with bytes no index reads.
void damage(const QString& folder)
{
    // Every file is truncated and filled with 512 bytes of 'x'. Its name is kept, so the index
    // finds its files but cannot read them.
    for (QDirIterator files(folder, QDir::Files); files.hasNext();) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(512, 'x'));
    }
}

} // namespace

class TestFulltext : public QObject {
    Q_OBJECT

private slots:
    void init();
    void foldsCaseAndAccentsKeepingOrigins_data();
    void foldsCaseAndAccentsKeepingOrigins();
    void findsPages_data();
    void findsPages();
    void ranksDenserPagesFirst();
    void excerptMarksTheWords_data();
    void excerptMarksTheWords();
    void pageAddedAgainReplacesItsText();
    void damagedIndexIsDetectedAndRebuilt();
    void indexerWritesOnItsWorker();
    void indexerEndsWithoutFinishingARebuild();
    void resultsPageListsMatchesOrSaysNone();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

// Runs before each test function: a fresh temporary folder and an index holding only the fixture
// pages. No test sees another test's changes.
void TestFulltext::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_folder = m_root->filePath(QStringLiteral("data/search"));
    // If seeding fails, the current test fails here, before any of its checks run.
    QVERIFY(SearchIndex(m_folder).AddPages(fixturePages()));
}

void TestFulltext::foldsCaseAndAccentsKeepingOrigins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // Each origin entry is the index in the source string of the character that produced that
    // folded character.
    QTest::addColumn<QList<qsizetype>>("origin");
    QTest::newRow("plain") << "Cup"
                           << "cup" << QList<qsizetype>{0, 1, 2};
    QTest::newRow("composed accent") << "S\u00e9ance"
                                     << "seance" << QList<qsizetype>{0, 1, 2, 3, 4, 5};
    // The combining accent at index 2 folds to nothing, so the origins skip from 1 to 3.
    QTest::newRow("combining accent") << "Se\u0301ance"
                                      << "seance" << QList<qsizetype>{0, 1, 3, 4, 5, 6};
    QTest::newRow("capital umlaut") << "Z\u00dcRICH"
                                    << "zurich" << QList<qsizetype>{0, 1, 2, 3, 4, 5};
    // The ligature becomes two letters, and both point back to index 0.
    QTest::newRow("ligature") << "\ufb01ne"
                              << "fine" << QList<qsizetype>{0, 0, 1, 2};
    // The first source character takes two UTF-16 units, so the following "b" comes from index 2.
    QTest::newRow("outside the basic plane") << "\U0001D400b"
                                             << "ab" << QList<qsizetype>{0, 2};
}

void TestFulltext::foldsCaseAndAccentsKeepingOrigins()
{
    QFETCH(QString, text);
    const FoldedText folded = FoldWithOrigins(text);
    QTEST(folded.text, "folded");
    QTEST(folded.origin, "origin");
}

void TestFulltext::findsPages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("a word") << "lantern" << QStringList{"The Hermit"};
    QTest::newRow("an English ending") << "lanterns" << QStringList{"The Hermit"};
    QTest::newRow("an ending the text has") << "cards" << QStringList{"The Hermit"};
    QTest::newRow("letter case") << "LANTERN" << QStringList{"The Hermit"};
    QTest::newRow("accent in the text") << "seance" << QStringList{"The Hermit"};
    QTest::newRow("accent in the query") << "n\u00e4ive" << QStringList{"Ace of Cups", "The Fool"};
    QTest::newRow("capitals and accent") << "ZURICH" << QStringList{"Ace of Cups"};
    QTest::newRow("phrase in quotes") << "\"tower struck\"" << QStringList{"The Tower"};
    // Without quotes, each word may appear anywhere on the page. The second page has "tower" after
    // "struck", so it matches here but not as a phrase.
    QTest::newRow("same words, no phrase") << "tower struck" << QStringList{"The Tower", "Wheel of Fortune"};
    // Each word lies on some page, but no single page has both, so nothing matches.
    QTest::newRow("every word is needed") << "lantern tower" << QStringList{};
    QTest::newRow("nothing found") << "unicorn" << QStringList{};
    // An unclosed quote does not break the query; the word is still found.
    QTest::newRow("an unmatched quote") << "\"lantern" << QStringList{"The Hermit"};
    QTest::newRow("blank") << "  " << QStringList{};
}

void TestFulltext::findsPages()
{
    QFETCH(QString, query);
    QFETCH(QStringList, keywords);
    const SearchOutcome outcome = SearchIndex(m_folder).Search(query, 10);
    QVERIFY(!outcome.damaged);
    QStringList found = keywordsOf(outcome);
    // Sorted, because this test checks which pages matched, not how they rank.
    found.sort();
    QCOMPARE(found, keywords);
}

void TestFulltext::ranksDenserPagesFirst()
{
    const SearchOutcome outcome = SearchIndex(m_folder).Search(QStringLiteral("cups"), 10);
    // The cups page has "cup" five times in a short text, while the pentacles page has it once in
    // a long one. So the former ranks strictly higher.
    QCOMPARE(keywordsOf(outcome), (QStringList{"Ace of Cups", "Ten of Pentacles"}));
    QVERIFY(outcome.results[0].rank > outcome.results[1].rank);
}

void TestFulltext::excerptMarksTheWords_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("findText");
    QTest::newRow("the stem's own form") << "lanterns"
                                         << "holds a <mark>lantern</mark>."
                                         << "lantern";
    QTest::newRow("as the page writes it") << "seance"
                                           << "the <mark>s\u00e9ance</mark>."
                                           << "s\u00e9ance";
    QTest::newRow("a phrase as one stretch") << "\"tower struck\""
                                             << "tall <mark>tower struck</mark> by"
                                             << "tower struck";
    QTest::newRow("the page's markup escaped") << "dog"
                                               << "&lt;b&gt;a <mark>dog</mark>&lt;/b&gt; &amp; na"
                                               << "dog";
}

void TestFulltext::excerptMarksTheWords()
{
    QFETCH(QString, query);
    QFETCH(QString, marked);
    const SearchOutcome outcome = SearchIndex(m_folder).Search(query, 10);
    QCOMPARE(outcome.results.size(), 1);
    // The excerpt is printed on failure, so the check shows the excerpt's real content.
    QVERIFY2(outcome.results[0].excerptHtml.contains(marked), qPrintable(outcome.results[0].excerptHtml));
    // findText is the word as the page writes it, not the query. "lanterns" gives "lantern", and
    // "seance" gives the accented form.
    QTEST(outcome.results[0].findText, "findText");
}

void TestFulltext::pageAddedAgainReplacesItsText()
{
    SearchIndex index(m_folder);
    // A page with the hermit's URL that is added again replaces the old text, so its old word no
    // longer matches and the new word does.
    QVERIFY(index.AddPage({"https://example.org/hermit", "The Hermit", "The Hermit", "A staff and a grey cloak."}));
    QVERIFY(keywordsOf(index.Search(QStringLiteral("lantern"), 10)).isEmpty());
    QCOMPARE(keywordsOf(index.Search(QStringLiteral("cloak"), 10)), QStringList{"The Hermit"});
}

void TestFulltext::damagedIndexIsDetectedAndRebuilt()
{
    SearchIndex index(m_folder);
    damage(m_folder);
    QVERIFY(index.Search(QStringLiteral("lantern"), 10).damaged);
    // While the index is damaged, adding a page fails rather than writing into the broken files.
    QVERIFY(!index.AddPage(fixturePages().first()));
    QVERIFY(index.Rebuild(fixturePages()));
    QCOMPARE(keywordsOf(index.Search(QStringLiteral("lantern"), 10)), QStringList{"The Hermit"});
    // After the rebuild, no sibling folder ending in ".new" is left behind, and the index folder
    // is readable only by its owner.
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral(".new")));
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(m_folder).constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

void TestFulltext::indexerWritesOnItsWorker()
{
    // A separate folder, so this indexer starts without the fixture pages that init wrote.
    SearchIndexer indexer(m_root->filePath(QStringLiteral("data/other")));
    QSignalSpy rebuilt(&indexer, &SearchIndexer::rebuilt);
    indexer.Add(fixturePages()[2]);
    // Add and Rebuild run on the indexer's worker. WaitUntilIdle is needed before the index is
    // read, or the change may not be visible yet.
    indexer.WaitUntilIdle();
    QCOMPARE(keywordsOf(indexer.Index().Search(QStringLiteral("lantern"), 10)), QStringList{"The Hermit"});
    indexer.Rebuild([] { return fixturePages().mid(0, 2); });
    indexer.WaitUntilIdle();
    // The rebuild kept only the first two fixture pages, so the hermit page is gone.
    QVERIFY(indexer.Index().Search(QStringLiteral("lantern"), 10).results.isEmpty());
    QTRY_COMPARE(rebuilt.size(), 1);
    // The signal carries 2, as many pages as the rebuild callback returned.
    QCOMPARE(rebuilt.first().first().value<qsizetype>(), 2);
}

// The program ends without waiting for a rebuild: the old index stays, pages added are written.
void TestFulltext::indexerEndsWithoutFinishingARebuild()
{
    std::atomic<bool> reading = false;
    {
        SearchIndexer indexer(m_folder);
        indexer.Rebuild([&reading] {
            reading = true;
            // Two thousand copies of the first page make the rebuild take long enough for the
            // indexer to be destroyed while it is still running.
            return QList<IndexedPage>(2000, fixturePages()[0]);
        });
        // Waits until the worker has entered the callback, so the rebuild is under way when the
        // indexer goes out of scope.
        QTRY_VERIFY(reading);
        indexer.Add({"https://example.org/star", "The Star", "The Star", "A star above a pool."});
    }
    SearchIndex index(m_folder);
    // The old index survives the rebuild that was not finished, and the page added meanwhile was
    // still written.
    QCOMPARE(keywordsOf(index.Search(QStringLiteral("lantern"), 10)), QStringList{"The Hermit"});
    QCOMPARE(keywordsOf(index.Search(QStringLiteral("pool"), 10)), QStringList{"The Star"});
}

void TestFulltext::resultsPageListsMatchesOrSaysNone()
{
    const PageColours colours{"#000000", "#ffffff", "#0000ee", "#551a8b"};
    SearchOutcome found;
    // The second result carries a script link, which must not appear anywhere on the rendered
    // page.
    found.results = {{"The Hermit", "https://example.org/hermit", "", "a <mark>lantern</mark>", "lantern", 1},
                     {"Elsewhere", "javascript:alert(1)", "", "x", "x", 0.5}};
    const QString page = SearchResultsPage(QStringLiteral("<lantern>"), found, colours);
    // The query is shown in the title with its angle brackets escaped.
    QVERIFY(page.contains(QStringLiteral("<title>\u201c&lt;lantern&gt;\u201d in the definitions</title>")));
    QVERIFY(page.contains(
        QStringLiteral("<a href=\"https://example.org/hermit\">The Hermit</a><p>a <mark>lantern</mark>")));
    QVERIFY(!page.contains(QStringLiteral("javascript:")));
    QVERIFY(page.indexOf(QStringLiteral("The Hermit")) < page.indexOf(QStringLiteral("Elsewhere")));
    found.matches = 120;
    found.matchesEstimated = true;
    // With the match count marked as estimated, the page says "About 120" and reports how many
    // results it shows, here the two best.
    QVERIFY(SearchResultsPage(QStringLiteral("lantern"), found, colours)
                .contains(QStringLiteral("About 120 kept definitions hold it; the 2 best:")));
    QVERIFY(SearchResultsPage(QStringLiteral("unicorn"), {}, colours)
                .contains(QStringLiteral("No kept definition holds \u201cunicorn\u201d.")));
    SearchOutcome damaged;
    damaged.damaged = true;
    QVERIFY(SearchResultsPage(QStringLiteral("x"), damaged, colours).contains(QStringLiteral("being rebuilt")));
}

CARDIVEX_CORE_TEST_MAIN(TestFulltext)
#include "test_fulltext.moc"
