// The pages a look-up shows in the home view: Back and Forward through the pages of ours among the
// web's, the keywords reached from a term's page, and which window and which list the user then sees.

#include "core/common/ProgramState.h"
#include "core/views/PageScript.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RequestBarrier.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr int PageTimeout = 20000;

// Four keywords begin with "king of", two with "knight of"; the Knight of Wands has no page.
const QList<std::pair<QString, QString>> Keywords = {
    {"King of Cups", "/king-cups"},       {"King of Wands", "/king-wands"}, {"Knight of Cups", "/knight-cups"},
    {"King of Swords", "/king-swords"},   {"Knight of Wands", ""},          {"The Tower", "/tower"},
    {"King of Pentacles", "/king-pents"},
};

MDI& mainWindow() { return forms::form<MDI>(); }
KeywordPanel& panel() { return *mainWindow().picLeft; }
WebBrowser& homeBrowser() { return *forms::form<frmMain>().WB; }

// The middle of the link whose text is `text` on the home view's page, where the pane is clicked.
void placeOfLink(const QString& text, QPoint& middle)
{
    QVariant place;
    homeBrowser().page()->runJavaScript(
        QStringLiteral("(() => { for (const link of document.links) if (link.textContent === %1) {"
                       " const box = link.getBoundingClientRect(); return [box.x + box.width / 2,"
                       " box.y + box.height / 2]; } return []; })()")
            .arg(JavaScriptString(text)),
        [&place](const QVariant& result) { place = result; });
    QTRY_VERIFY_WITH_TIMEOUT(place.isValid(), PageTimeout);
    const QVariantList xy = place.toList();
    const double zoom = homeBrowser().ZoomFactor();
    QVERIFY2(xy.size() == 2, qPrintable(text));
    middle = QPoint(qRound(xy[0].toDouble() * zoom), qRound(xy[1].toDouble() * zoom));
}

// Follows the link whose text is `text` on the home view's page with a click, as the user does: a
// link followed without one is a page's own doing, which Back passes over. The page takes clicks
// once it has been drawn, which nothing reports: the click is repeated until a page starts loading.
void followLink(const QString& text)
{
    QPoint place;
    placeOfLink(text, place);
    if (QTest::currentTestFailed())
        return;
    QWidget* pane = homeBrowser().findChild<QWebEngineView*>()->focusProxy();
    QSignalSpy started(homeBrowser().page(), &QWebEnginePage::loadStarted);
    for (int click = 0; click < 20 && started.isEmpty(); ++click) {
        QTest::mouseClick(pane, Qt::LeftButton, {}, place);
        started.wait(1000);
    }
    QVERIFY(!started.isEmpty());
}

} // namespace

class TestLookupPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backAndForwardPassThroughOurPages_data();
    void backAndForwardPassThroughOurPages();
    void refreshShowsThePageOfOursAgain();
    void keywordLinkOnTermPageDisplaysTheKeyword();
    void searchBringsTheKeywordsPageBeforeTheWebSearch();
    void displayListsTheKeywordsItsPageSaysMatch_data();
    void displayListsTheKeywordsItsPageSaysMatch();

private:
    void takeStep(const QString& step);

    HttpServer m_maker;
    HttpServer m_search;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    FakeSiteAddresses m_sites{{m_maker.address(), m_search.address(), QStringLiteral("partner")}};
};

void TestLookupPages::initTestCase()
{
    m_maker.setTitledPage("/", "Maker home");
    for (const auto& [keyword, path] : Keywords)
        if (!path.isEmpty())
            m_maker.setTitledPage(path, keyword);
    m_maker.setTitledPage("/a", "Page A");
    m_search.setTitledPage("/custom", "Search results");
}

void TestLookupPages::init()
{
    m_dir = std::make_unique<TempAppDir>();
    QStringList keys;
    for (const auto& keyword : Keywords)
        keys << keyword.first;
    std::vector<DictionaryRow> rows = rowsWithKeys(keys);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].Link = Keywords[qsizetype(i)].second.isEmpty() ? QString() : m_maker.url(Keywords[qsizetype(i)].second);
    m_dir->writeDictionary(rows);
    m_boxes = std::make_unique<FakeMessageBoxes>();
    OnlineState = 1;
    LookupValue.clear();
    mainWindow().Form_Load();
    forms::form<frmMain>().show(); // as start-up leaves it
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Maker home", PageTimeout);
    m_maker.clearRequests();
}

void TestLookupPages::cleanup()
{
    unloadEveryForm();
    QCOMPARE(m_boxes->prompts(), QStringList());
    m_boxes.reset();
    m_dir.reset();
}

// "term:T" displays T from outside, "web:/path" opens a page of the maker's, "link:K" follows
// the link K on the page in view, "refused:A" asks the home view for an address it does not open.
void TestLookupPages::takeStep(const QString& step)
{
    const QString what = step.section(':', 1);
    if (step.startsWith("term:"))
        panel().DisplayKeyword(what);
    else if (step.startsWith("web:"))
        homeBrowser().Navigate(m_maker.url(what));
    else if (step.startsWith("link:"))
        followLink(what);
    else if (step.startsWith("refused:"))
        homeBrowser().Navigate(what);
}

void TestLookupPages::backAndForwardPassThroughOurPages_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("titles"); // of the page after each step
    QTest::newRow("a term's page, then a keyword from it")
        << QStringList{"term:knight of", "link:Knight of Cups"} << QStringList{"knight of", "Knight of Cups"};
    QTest::newRow("a web page, then a term's page")
        << QStringList{"web:/a", "term:king of"} << QStringList{"Page A", "king of"};
    QTest::newRow("two pages of ours in a row")
        << QStringList{"term:knight of", "term:king of", "web:/a"} << QStringList{"knight of", "king of", "Page A"};
    QTest::newRow("the page that says an address was not opened")
        << QStringList{"refused:javascript:void(0)", "web:/a"} << QStringList{"Address not opened", "Page A"};
}

void TestLookupPages::backAndForwardPassThroughOurPages()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, titles);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        takeStep(steps[i]);
        QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), titles[i], PageTimeout);
    }
    const QStringList shown = QStringList{"Maker home"} + titles;
    for (qsizetype i = shown.size() - 2; i >= 0; --i) {
        homeBrowser().GoBack();
        QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), shown[i], PageTimeout);
    }
    for (qsizetype i = 1; i < shown.size(); ++i) {
        QVERIFY(homeBrowser().page()->history()->canGoForward());
        homeBrowser().GoForward();
        QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), shown[i], PageTimeout);
    }
    QVERIFY(!homeBrowser().page()->history()->canGoForward());
}

void TestLookupPages::refreshShowsThePageOfOursAgain()
{
    panel().DisplayKeyword("king of");
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "king of", PageTimeout);
    QSignalSpy loaded(&homeBrowser(), &WebBrowser::DocumentComplete);
    homeBrowser().Refresh();
    QVERIFY(loaded.wait(PageTimeout));
    QCOMPARE(homeBrowser().LocationName(), "king of");
    QVERIFY(!homeBrowser().page()->history()->canGoForward());
}

// A keyword followed from a term's page is displayed as any keyword is: its page, the keyword box,
// the History, and Ctrl+D marks it.
void TestLookupPages::keywordLinkOnTermPageDisplaysTheKeyword()
{
    panel().DisplayKeyword("knight of");
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "knight of", PageTimeout);
    followLink("Knight of Cups");
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Knight of Cups", PageTimeout);

    QCOMPARE(panel().txtKey->text(), "Knight of Cups");
    QCOMPARE(mainWindow().History->recent().keywords().value(0), "Knight of Cups");
    mainWindow().History->mnuFavourite->trigger();
    QCOMPARE(mainWindow().History->favourites().keywords(), QStringList{"Knight of Cups"});
    QVERIFY(awaitEarlierRequests({&m_maker}));
    QCOMPARE(m_maker.requestsTo("/knight-cups").size(), 1);
}

// After a web search, the Search button's keyword page comes in front of the search window,
// which stays open behind it.
void TestLookupPages::searchBringsTheKeywordsPageBeforeTheWebSearch()
{
    panel().optGoogle->setChecked(true);
    panel().txtKey->setText("tower");
    panel().cmdSearch->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_search.requestsTo("/custom").isEmpty(), PageTimeout);
    QCOMPARE(mainWindow().clientArea->activeSubWindow(), &forms::form<frmBrowser>());

    panel().optExact->setChecked(true);
    panel().txtKey->setText("king of cups");
    panel().cmdSearch->click();
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "King of Cups", PageTimeout);
    QCOMPARE(mainWindow().clientArea->activeSubWindow(), &forms::form<frmMain>());
    QVERIFY(forms::form<frmBrowser>().isVisible());
}

void TestLookupPages::displayListsTheKeywordsItsPageSaysMatch_data()
{
    QTest::addColumn<bool>("wildcard");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said"); // on the page
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("exact") << false << " King of "
                           << "4 keywords match it"
                           << QStringList{"King of Cups", "King of Wands", "King of Swords", "King of Pentacles"};
    QTest::newRow("wildcard") << true << "*of c*"
                              << "2 keywords match it" << QStringList{"King of Cups", "Knight of Cups"};
    // The list keeps every keyword rather than none, which would say "not found" at the next Display.
    QTest::newRow("none match") << false << "queen"
                                << "No keyword in the dictionary matches it" << [] {
                                       QStringList every;
                                       for (const auto& keyword : Keywords)
                                           every << keyword.first;
                                       return every;
                                   }();
}

void TestLookupPages::displayListsTheKeywordsItsPageSaysMatch()
{
    QFETCH(bool, wildcard);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QFETCH(QStringList, listed);
    (wildcard ? panel().optWildCard : panel().optExact)->setChecked(true);
    panel().txtKey->setText(typed);
    panel().cmdDisplay->click();
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), typed.trimmed(), PageTimeout);
    QString text;
    homeBrowser().page()->toPlainText([&text](const QString& plain) { text = plain; });
    QTRY_VERIFY(!text.isEmpty());
    QVERIFY2(text.contains(said), qPrintable(text));
    QCOMPARE(listedKeywords(*panel().lstKeys), listed);
}

CARDIVEX_WEB_TEST_MAIN(TestLookupPages)
#include "test_lookup_pages.moc"
