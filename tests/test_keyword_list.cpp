/*
 * Tests the keyword list panel. It covers loading every dictionary keyword into a one-column list
 * and skipping rows whose key is null. It also covers staying silent on an unreadable file,
 * waiting for a start-up read-ahead that another connection's exclusive lock holds back, copying a
 * clicked keyword into the text box, and refilling the list only when the box turns blank. Each
 * test writes a dictionary into a TempAppDir before building a KeywordPanel, then calls
 * LoadKeywords or ShowKeywords before acting. FakeMessageBoxes records any box shown, so a test
 * can require none or exactly one.
 */
#include "core/dictionary/Connection.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/platform/twips.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <sqlcipher/sqlite3.h>

namespace {

// Holds a duplicate "Ace of Cups" and a keyword with a space at each end, so the listed result
// shows table order, duplicates and stored spacing as they are.
const QStringList Keys = {"The Tower", "Ace of Cups", "tower card", "Königrufen", "Ace of Cups", " Spaced "};

} // namespace

class TestKeywordList : public QObject {
    Q_OBJECT

private slots:
    void loadListsEveryKeywordInTableOrder();
    void loadSkipsRowsWithoutKeyword();
    void loadOfUnreadableDictionaryLeavesListEmpty();
    void listFillsWhenReadLands_data();
    void listFillsWhenReadLands();
    void clickCopiesSelectedKeyword();
    void clickWithoutSelectionKeepsText();
    void changeRefillsOnlyWhenBlank_data();
    void changeRefillsOnlyWhenBlank();
    void failedRefillSaysWhy();
};

void TestKeywordList::loadListsEveryKeywordInTableOrder()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys(Keys));
    FakeMessageBoxes boxes;
    KeywordPanel panel;
    panel.LoadKeywords();

    QCOMPARE(listedKeywords(*panel.lstKeys), Keys);
    QCOMPARE(panel.lstKeys->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Keywords"));
    QCOMPARE(panel.lstKeys->model()->columnCount(), 1);
    QCOMPARE(panel.lstKeys->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(panel.lstKeys->font().pointSizeF(), 8.25);
    // The first column's width is pinned to this twips value converted to pixels, independent of
    // the view's size.
    const int expectedWidth = twips::toPixels(2775 - 200);
    QCOMPARE(panel.lstKeys->columnWidth(0), expectedWidth);
    QVERIFY(boxes.shown().isEmpty());

    // Widening the view by 300 pixels must leave column 0 at the same width, so the column does
    // not stretch with the viewport.
    panel.lstKeys->resize(panel.lstKeys->width() + 300, panel.lstKeys->height());
    QCOMPARE(panel.lstKeys->columnWidth(0), expectedWidth);
}

void TestKeywordList::loadSkipsRowsWithoutKeyword()
{
    TempAppDir dir;
    // Rows are key, link and a third field: the null key in the second row is dropped, while the
    // empty key in the third is listed as an empty row.
    dir.writeDictionary({{"The Fool", "a", {}}, {std::nullopt, "b", {}}, {"", "c", {}}, {"The Sun", "d", {}}});
    KeywordPanel panel;
    panel.LoadKeywords();
    QCOMPARE(listedKeywords(*panel.lstKeys), QStringList({"The Fool", "", "The Sun"}));
}

void TestKeywordList::loadOfUnreadableDictionaryLeavesListEmpty()
{
    TempAppDir dir;
    QFile damaged(dir.dictionaryPath());
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of 'z' replace the dictionary, so opening it fails; the expected result is an
    // empty list and no box.
    damaged.write(QByteArray(4096, 'z'));
    damaged.close();
    FakeMessageBoxes boxes;
    KeywordPanel panel;
    panel.LoadKeywords();
    QCOMPARE(panel.lstKeys->model()->rowCount(), 0);
    QVERIFY(boxes.shown().isEmpty());
}

void TestKeywordList::listFillsWhenReadLands_data()
{
    QTest::addColumn<QString>("entered"); // typed and entered before the read lands; empty: nothing
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("nothing asked") << QString() << Keys;
    // "ace" matches both duplicate rows, and the same two stay listed after the read lands.
    QTest::newRow("search asked") << QStringLiteral("ace") << QStringList{"Ace of Cups", "Ace of Cups"};
}

// The read start-up began is still under way when the window loads (here another program's lock
// holds it back): the list stays empty, and fills with every keyword once the read lands. A search
// asked for before then waits for the whole read, and its answer stays.
void TestKeywordList::listFillsWhenReadLands()
{
    QFETCH(QString, entered);
    QFETCH(QStringList, listed);
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys(Keys));
    std::unique_ptr<Connection> writer;
    QVERIFY(OpenConnection(writer, dir.dictionaryPath()));
    // An exclusive transaction on a separate connection holds back the read-ahead started next, so
    // it is still under way when LoadKeywords runs (checked by ReadingAhead).
    QCOMPARE(sqlite3_exec(writer->handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    KeywordIndexCache::ReadAhead(dir.dictionaryPath());
    FakeMessageBoxes boxes;
    KeywordPanel panel;
    QSignalSpy readListed(&panel, &KeywordPanel::readAheadListed);

    panel.LoadKeywords();
    QVERIFY(KeywordIndexCache::ReadingAhead(dir.dictionaryPath()));
    QCOMPARE(panel.lstKeys->model()->rowCount(), 0);
    // The column already has its fixed width while the list is still empty.
    QCOMPARE(panel.lstKeys->columnWidth(0), twips::toPixels(2775 - 200));
    // Rolling back releases the lock, letting the waiting read-ahead finish.
    writer->RollbackTrans();
    if (!entered.isEmpty()) {
        panel.txtKey->setText(entered);
        // Return runs the search before the read lands; its answer is listed at once, and the
        // later check shows the landing read does not replace it.
        QTest::keyClick(panel.txtKey, Qt::Key_Return);
        QCOMPARE(listedKeywords(*panel.lstKeys), listed);
    }

    // Waits until readAheadListed has fired exactly once.
    QTRY_COMPARE(readListed.count(), 1);
    QCOMPARE(listedKeywords(*panel.lstKeys), listed);
    QVERIFY(boxes.shown().isEmpty());
}

void TestKeywordList::clickCopiesSelectedKeyword()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys(Keys));
    KeywordPanel panel;
    panel.LoadKeywords();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Row 3 is "Königrufen"; clicking the centre of its cell selects it, which copies it into the
    // text box and leaves the list unchanged.
    const QPoint centre = panel.lstKeys->visualRect(panel.lstKeys->model()->index(3, 0)).center();
    QTest::mouseClick(panel.lstKeys->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(panel.txtKey->text(), QStringLiteral("Königrufen"));
    QCOMPARE(listedKeywords(*panel.lstKeys), Keys);
}

void TestKeywordList::clickWithoutSelectionKeepsText()
{
    TempAppDir dir;
    // An empty dictionary leaves nothing to select, so calling lstKeys_Click directly must keep
    // the typed text.
    dir.writeDictionary({});
    KeywordPanel panel;
    panel.LoadKeywords();
    panel.txtKey->setText(QStringLiteral("typed"));
    panel.lstKeys_Click();
    QCOMPARE(panel.txtKey->text(), QStringLiteral("typed"));
}

void TestKeywordList::changeRefillsOnlyWhenBlank_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refilled");
    QTest::newRow("emptied") << "" << true;
    QTest::newRow("only spaces") << "   " << true;
    QTest::newRow("a term") << "tow" << false;
    QTest::newRow("a term in spaces") << "  tow " << false;
    // Only the space character counts as blank: three spaces refill the list, a lone tab does not.
    QTest::newRow("a tab is not a space") << "\t" << false;
}

void TestKeywordList::changeRefillsOnlyWhenBlank()
{
    QFETCH(QString, text);
    QFETCH(bool, refilled);
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys(Keys));
    KeywordPanel panel;
    // A one-item search result with row 0 current: a refill shows the whole Keys list, while no
    // refill keeps both the item and the selection.
    panel.ShowKeywords({"search result"});
    panel.lstKeys->setCurrentIndex(panel.lstKeys->model()->index(0, 0));

    // Setting "x" first makes the second setText a real change of text in every row, the empty one
    // included.
    panel.txtKey->setText(QStringLiteral("x"));
    panel.txtKey->setText(text);

    QCOMPARE(listedKeywords(*panel.lstKeys), refilled ? Keys : QStringList{"search result"});
    if (!refilled)
        QCOMPARE(panel.lstKeys->currentIndex().row(), 0);
}

void TestKeywordList::failedRefillSaysWhy()
{
    // No dictionary is written, so the refill triggered by clearing the box fails.
    TempAppDir dir;
    FakeMessageBoxes boxes;
    KeywordPanel panel;
    panel.ShowKeywords({"search result"});
    panel.txtKey->setText(QStringLiteral("x"));
    panel.txtKey->clear();

    // Exactly one information box, naming the dictionary path, and the search result stays listed.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown()[0].flags, msgbox::vbInformation);
    QVERIFY2(boxes.shown()[0].prompt.contains(dir.dictionaryPath()), qPrintable(boxes.shown()[0].prompt));
    QCOMPARE(listedKeywords(*panel.lstKeys), QStringList{"search result"});
}

CARDIVEX_GUI_TEST_MAIN(TestKeywordList)
#include "test_keyword_list.moc"
