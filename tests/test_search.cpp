/*
 * Drives the MDI window's keyword panel against a temporary dictionary and two local HTTP servers,
 * one serving the pages keywords link to and the home page, the other answering web searches at
 * /custom, which FakeSiteAddresses points the program to. Each test sets an option and the keyword
 * box, then triggers Search, Display, Return, a double click or DisplayKeyword, and checks the
 * listed keywords, the prompts caught by FakeMessageBoxes, the box text and the requests the
 * servers received. init writes a fresh dictionary, shows the main window and clears the requests
 * of its home page load, so each test counts only its own. Before asserting that no request came,
 * tests call awaitEarlierRequests, so a late request would still be seen.
 */
#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/MDI.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RequestBarrier.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Time allowed, in milliseconds, for web views to load and for requests to reach the test servers.
constexpr int PageTimeout = 15000;
const QString EnterTerm = QStringLiteral("Please Enter Search Term");
// The not-found prompt holds its two lines joined by a carriage return.
const QString NotFound = QStringLiteral("Keyword not found - Please search in google\r"
                                        "Or write to us so that we can add the term in our dictionary");
// Dictionary order. 'Tower' is there twice, so lists must keep duplicates; init gives links to
// rows 0, 1 and 5 only.
const QStringList Keys = {"The Tower", "Tower", "tower card", "Strength", "Tower", "Königrufen"};

// Button clicks cmdSearch; Enter presses Return in the keyword box.
enum class Trigger { Button, Enter };
// Which radio option choose checks: optExact, optWildCard or optGoogle.
enum class Mode { Exact, Wildcard, Web };

} // namespace

// Needed so these enums can be columns of data rows and be fetched with QFETCH.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Mode)

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchListsMatches_data();
    void searchListsMatches();
    void webModeOpensSearchWindow_data();
    void webModeOpensSearchWindow();
    void lineBreaksInBoxBecomeSpaces_data();
    void lineBreaksInBoxBecomeSpaces();
    void exactSearchOfEmptyTable_data();
    void exactSearchOfEmptyTable();
    void termsStayOnThisComputer_data();
    void termsStayOnThisComputer();
    void enterBringsHomeViewForward();
    void optionsOnlyMoveFocus();

    void displayShowsSelectedKeywordsPage();
    void displayWithEmptyBoxRefillsOnce();
    void displayAfterEmptySearchSaysNotFound();
    void displayWithWebOptionSearchesWeb();
    void nothingFoundOffersNearestKeywords_data();
    void nothingFoundOffersNearestKeywords();
    void doubleClickRunsTheFoundTest_data();
    void doubleClickRunsTheFoundTest();
    void termFromOutsideFindsKeywordsByTheirWords_data();
    void termFromOutsideFindsKeywordsByTheirWords();

    void unreadableDictionaryIsReported_data();
    void unreadableDictionaryIsReported();

private:
    KeywordPanel& panel() { return *forms::form<MDI>().picLeft; }
    QStringList listed();
    void choose(Mode mode);
    void run(Trigger trigger);
    void select(const QString& keyword);

    // m_maker serves the pages keywords link to and the home page at '/'; m_search answers web
    // searches at '/custom'.
    HttpServer m_maker;
    HttpServer m_search;
    // Held by unique_ptr so init and cleanup can make and drop a fresh folder and fresh fake
    // message boxes for each test.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    // Members are built in order of declaration, so both servers exist and have addresses before
    // m_sites reads them.
    FakeSiteAddresses m_sites{{m_maker.address(), m_search.address(), QStringLiteral("partner")}};
};

// '/tower-alone' belongs to the second keyword, plain 'Tower', so a request there tells it apart
// from 'The Tower'.
void TestSearch::initTestCase()
{
    m_maker.setTitledPage("/", "Maker home");
    m_maker.setTitledPage("/tower", "The Tower");
    m_maker.setTitledPage("/tower-alone", "Tower");
    m_maker.setTitledPage("/konig", "Königrufen");
    m_maker.setTitledPage("/hermit", "The Hermit");
    m_maker.setTitledPage("/two-cups", "Two of Cups");
    m_search.setTitledPage("/custom", "Search results");
}

void TestSearch::init()
{
    m_dir = std::make_unique<TempAppDir>();
    // Row 4, the second 'Tower', gets no link, so a page is asked for only through the first one.
    std::vector<DictionaryRow> rows = rowsWithKeys(Keys);
    rows[0].Link = m_maker.url("/tower");
    rows[1].Link = m_maker.url("/tower-alone");
    rows[5].Link = m_maker.url("/konig");
    m_dir->writeDictionary(rows);
    m_boxes = std::make_unique<FakeMessageBoxes>();
    // These globals outlive a test, so each test starts online and with no earlier lookup value.
    OnlineState = 1;
    LookupValue.clear();
    // Showing the main window loads the home page from m_maker; waiting for that request and then
    // clearing both servers leaves only the test's own requests to count.
    forms::form<frmMain>().show(); // as start-up leaves it
    QTRY_VERIFY_WITH_TIMEOUT(!m_maker.requestsTo("/").isEmpty(), PageTimeout);
    m_maker.clearRequests();
    m_search.clearRequests();
}

void TestSearch::cleanup()
{
    // Forms are unloaded before the fake boxes and the temporary folder are dropped.
    unloadEveryForm();
    m_boxes.reset();
    m_dir.reset();
}

QStringList TestSearch::listed() { return listedKeywords(*panel().lstKeys); }

// Only checks the option; optionsOnlyMoveFocus shows that choosing one starts no search.
void TestSearch::choose(Mode mode)
{
    QRadioButton* option = mode == Mode::Exact      ? panel().optExact
                           : mode == Mode::Wildcard ? panel().optWildCard
                                                    : panel().optGoogle;
    option->setChecked(true);
}

void TestSearch::run(Trigger trigger)
{
    if (trigger == Trigger::Button)
        panel().cmdSearch->click();
    else
        QTest::keyClick(panel().txtKey, Qt::Key_Return);
}

// Selects the first row whose text equals keyword exactly, so for 'Tower' it is the row with a
// link. A missing keyword fails the check and returns from this helper only.
void TestSearch::select(const QString& keyword)
{
    QAbstractItemModel& model = *panel().lstKeys->model();
    const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, keyword, 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    panel().lstKeys->setCurrentIndex(found.first());
}

// Most rows are added once per trigger, with the trigger's name in front; the last four differ by
// trigger and are added once each.
void TestSearch::searchListsMatches_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    const QStringList before = {"an earlier result"};
    const QStringList none;
    for (Trigger trigger : {Trigger::Button, Trigger::Enter}) {
        const char* t = trigger == Trigger::Button ? "button" : "enter";
        auto row = [t](const char* name) -> QTestData& { return QTest::addRow("%s: %s", t, name); };
        // Exact search trims the box and matches the start of keywords in any case: 'TOWER' lists
        // both 'Tower' rows and 'tower card', but not 'The Tower'.
        row("prefix in any case, spaces trimmed")
            << trigger << Mode::Exact << "  TOWER " << QStringList{"Tower", "tower card", "Tower"} << none;
        // Wildcard search drops the asterisks and matches anywhere: 'tow' is in four keywords, not
        // in 'Strength'.
        row("substring, asterisks dropped")
            << trigger << Mode::Wildcard << "*tow*" << QStringList{"The Tower", "Tower", "tower card", "Tower"} << none;
        // 't*r' becomes 'tr', found only in 'Strength'.
        row("t*r is tr") << trigger << Mode::Wildcard << "t*r" << QStringList{"Strength"} << none;
        // With its asterisk dropped the term is empty, and every keyword matches.
        row("* lists every keyword") << trigger << Mode::Wildcard << "*" << Keys << none;
        // Wildcard search does not trim, so 'tower ' with its space is found only in 'tower card'.
        row("trailing space kept") << trigger << Mode::Wildcard << "tower " << QStringList{"tower card"} << none;
        // Case is folded beyond ASCII: 'KÖNIG' finds 'Königrufen'.
        row("non-ASCII") << trigger << Mode::Exact << "KÖNIG" << QStringList{"Königrufen"} << none;
        // No match empties the list and shows the not-found prompt.
        row("no match") << trigger << Mode::Exact << "zzz" << QStringList{} << QStringList{NotFound};
    }
    // The button with an empty box prompts and leaves the earlier list as it was.
    QTest::newRow("button: empty box") << Trigger::Button << Mode::Exact << "" << before << QStringList{EnterTerm};
    // Typing the spaces has refilled the list already.
    QTest::newRow("button: only spaces") << Trigger::Button << Mode::Wildcard << "   " << Keys
                                         << QStringList{EnterTerm};
    // Enter with an empty box prompts and also lists every keyword again.
    QTest::newRow("enter: empty box refills")
        << Trigger::Enter << Mode::Wildcard << "" << Keys << QStringList{EnterTerm};
    // Enter with only spaces, in exact mode, shows no prompt and lists every keyword.
    QTest::newRow("enter: spaces are a term") << Trigger::Enter << Mode::Exact << "   " << Keys << none;
}

// Every row starts from a one-item list that is no keyword, so any change to the list comes from
// the search. The box text is never rewritten, and no search window opens in these modes.
void TestSearch::searchListsMatches()
{
    QFETCH(Trigger, trigger);
    QFETCH(Mode, mode);
    QFETCH(QString, text);
    panel().ShowKeywords({"an earlier result"});
    choose(mode);
    panel().txtKey->setText(text);
    run(trigger);
    QTEST(listed(), "expected");
    QTEST(m_boxes->prompts(), "messages");
    QCOMPARE(panel().txtKey->text(), text);
    QVERIFY(!forms::loaded<frmBrowser>());
}

// With the web option, only the button with an empty box prompts and opens nothing; Enter opens
// the search window even for an empty term.
void TestSearch::webModeOpensSearchWindow_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    QTest::newRow("button") << Trigger::Button << "tower" << true;
    QTest::newRow("button, empty box") << Trigger::Button << "" << false;
    QTest::newRow("enter, empty box") << Trigger::Enter << "" << true;
}

void TestSearch::webModeOpensSearchWindow()
{
    QFETCH(Trigger, trigger);
    QFETCH(QString, text);
    QFETCH(bool, opened);
    choose(Mode::Web);
    panel().txtKey->setText(text);
    run(trigger);
    QCOMPARE(forms::loaded<frmBrowser>(), opened);
    QCOMPARE(m_boxes->prompts(), opened ? QStringList{} : QStringList{EnterTerm});
    // In every row the keyword list holds every keyword afterwards.
    QCOMPARE(panel().lstKeys->model()->rowCount(), int(Keys.size()));
    if (opened) {
        QVERIFY(forms::form<frmBrowser>().isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
        // The term reaches the search server in the q parameter exactly as typed.
        QCOMPARE(m_search.requestsTo("/custom").first().queryValue("q"), text);
    }
}

// Each kind of line break, pasted or set, becomes a single space; CR LF gives one space, not two.
void TestSearch::lineBreaksInBoxBecomeSpaces_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("text");
    QTest::newRow("pasted, LF") << true << "line one\nline two";
    QTest::newRow("pasted, CR LF") << true << "line one\r\nline two";
    QTest::newRow("set, CR") << false << "line one\rline two";
    QTest::newRow("set, line separator") << false << QStringLiteral("line one\u2028line two");
}

void TestSearch::lineBreaksInBoxBecomeSpaces()
{
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    choose(Mode::Web);
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        panel().txtKey->clear();
        panel().txtKey->paste();
    } else {
        panel().txtKey->setText(text);
    }
    // The box already holds one line before the search, and that line is what the server receives
    // in q.
    QCOMPARE(panel().txtKey->text(), "line one line two");
    run(Trigger::Button);
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
    QCOMPARE(m_search.requestsTo("/custom").first().queryValue("q"), "line one line two");
}

// On an empty dictionary the button keeps the earlier list with no prompt, while Enter empties it
// and says not found.
void TestSearch::exactSearchOfEmptyTable_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("button keeps the list") << Trigger::Button << QStringList{"an earlier result"} << QStringList{};
    QTest::newRow("enter empties it") << Trigger::Enter << QStringList{} << QStringList{NotFound};
}

void TestSearch::exactSearchOfEmptyTable()
{
    QFETCH(Trigger, trigger);
    m_dir->writeDictionary({});
    panel().ShowKeywords({"an earlier result"});
    panel().txtKey->setText(QStringLiteral("tow"));
    run(trigger);
    QTEST(listed(), "expected");
    QTEST(m_boxes->prompts(), "messages");
}

// Searches and displays in exact and wildcard mode; only a term equal to a keyword leads to a page
// on the server.
void TestSearch::termsStayOnThisComputer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page"); // the keyword's page asked for; empty for the term's own page
    // ' TOWER ' equals the keyword 'Tower' once trimmed and with case aside, so its page
    // '/tower-alone' is asked for.
    QTest::newRow("search names a keyword, case aside") << "search" << Mode::Exact << " TOWER "
                                                        << "/tower-alone";
    // 'Tow' only begins keywords, so the home view shows the term's own page instead.
    QTest::newRow("search, only a beginning") << "search" << Mode::Exact << " Tow "
                                              << "";
    QTest::newRow("search, wildcard") << "search" << Mode::Wildcard << "*ower*"
                                      << "";
    QTest::newRow("display, no keyword") << "display" << Mode::Exact << "  Wands "
                                         << "";
    QTest::newRow("display, wildcard") << "display" << Mode::Wildcard << "ow"
                                       << "";
}

// A term that is neither a web address nor a keyword never goes to the search engine: the home
// view shows a page of ours for it, which sends nothing until the user follows a link.
void TestSearch::termsStayOnThisComputer()
{
    QFETCH(QString, action);
    QFETCH(Mode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, page);
    choose(mode);
    panel().txtKey->setText(typed);
    if (action == "search")
        panel().cmdSearch->click();
    else
        panel().cmdDisplay->click();

    // No box of any kind is shown.
    QVERIFY(m_boxes->shown().isEmpty());
    WebBrowser& home = *forms::form<frmMain>().WB;
    // The term's page is named by the trimmed term; a keyword's page shows up as one request to
    // m_maker.
    if (page.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(home.LocationName(), typed.trimmed(), PageTimeout);
    else
        QTRY_COMPARE_WITH_TIMEOUT(m_maker.requestsTo(page).size(), 1, PageTimeout);
    // Requests sent earlier are awaited before counting, so a late one to either server would
    // still be seen.
    QVERIFY(awaitEarlierRequests({&m_maker, &m_search}));
    QCOMPARE(m_search.requests().size(), 0);
    QCOMPARE(m_maker.requests().size(), page.isEmpty() ? 0 : 1);
}

// With the search window in front, Return in the box hides it and shows the main window;
// LookupValue gets the term without its asterisks.
void TestSearch::enterBringsHomeViewForward()
{
    RunWebSearch();
    QVERIFY(forms::form<frmBrowser>().isVisible());
    choose(Mode::Wildcard);
    panel().txtKey->setText(QStringLiteral("*tow*"));
    QTest::keyClick(panel().txtKey, Qt::Key_Return);
    QVERIFY(!forms::form<frmBrowser>().isVisible());
    QVERIFY(forms::form<frmMain>().isVisible());
    QCOMPARE(LookupValue, QStringLiteral("tow"));
    QVERIFY(awaitEarlierRequests({&m_maker}));
    QVERIFY(m_maker.requests().isEmpty()); // nothing is navigated
}

// Each option click must move focus back into the box and change neither the list, the text nor
// the boxes shown.
void TestSearch::optionsOnlyMoveFocus()
{
    forms::form<MDI>().show();
    QVERIFY(QTest::qWaitForWindowActive(&forms::form<MDI>()));
    panel().ShowKeywords({"an earlier result"});
    panel().txtKey->setText(QStringLiteral("tow"));
    for (QRadioButton* option : {panel().optWildCard, panel().optGoogle, panel().optExact}) {
        // Focus goes to the Search button first, so each click shows that the option moved it.
        panel().cmdSearch->setFocus();
        QTest::mouseClick(option, Qt::LeftButton);
        QTRY_VERIFY(panel().txtKey->hasFocus());
    }
    QCOMPARE(listed(), QStringList{"an earlier result"});
    QCOMPARE(panel().txtKey->text(), QStringLiteral("tow"));
    QVERIFY(m_boxes->shown().isEmpty());
}

// Display uses the selected keyword even when the box holds only spaces: the box takes the
// keyword, its page is loaded, and the main window comes in front of the search window.
void TestSearch::displayShowsSelectedKeywordsPage()
{
    RunWebSearch();
    panel().txtKey->setText(QStringLiteral("   ")); // spaces are not empty for Display
    select("Königrufen");
    panel().cmdDisplay->click();
    QCOMPARE(panel().txtKey->text(), QStringLiteral("Königrufen"));
    QTRY_COMPARE_WITH_TIMEOUT(m_maker.requestsTo("/konig").size(), 1, PageTimeout);
    QVERIFY(!forms::form<frmBrowser>().isVisible());
    QVERIFY(forms::form<frmMain>().isVisible());
    QVERIFY(m_boxes->shown().isEmpty());
}

// With the box empty, each Display prompts for a term; afterwards the list holds every keyword and
// the box stays empty.
void TestSearch::displayWithEmptyBoxRefillsOnce()
{
    select("Strength");
    panel().cmdDisplay->click();
    panel().cmdDisplay->click();
    QCOMPARE(listed(), Keys);
    QCOMPARE(m_boxes->prompts(), QStringList({EnterTerm, EnterTerm}));
    QCOMPARE(panel().txtKey->text(), QString());
}

// After a search finds nothing, Display also says not found, keeps the box and sends nothing to
// the search server.
void TestSearch::displayAfterEmptySearchSaysNotFound()
{
    panel().txtKey->setText(QStringLiteral("zzz"));
    panel().cmdSearch->click();
    panel().cmdDisplay->click();
    QCOMPARE(m_boxes->prompts(), QStringList({NotFound, NotFound}));
    QCOMPARE(panel().txtKey->text(), QStringLiteral("zzz"));
    QVERIFY(awaitEarlierRequests({&m_search}));
    QVERIFY(m_search.requests().isEmpty());
}

// 'the towr' and '*strenth*' are near 'The Tower' and 'Strength'; 'towx' is too short and 'zzzzzz'
// too far from any keyword for an offer.
void TestSearch::nothingFoundOffersNearestKeywords_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("nearest");
    QTest::newRow("exact search") << Mode::Exact << "the towr" << QStringList{"The Tower"};
    QTest::newRow("wildcard search") << Mode::Wildcard << "*strenth*" << QStringList{"Strength"};
    QTest::newRow("short term") << Mode::Exact << "towx" << QStringList{};
    QTest::newRow("nothing near") << Mode::Exact << "zzzzzz" << QStringList{};
}

// After the not-found box, the nearest keywords are offered under the empty list; one chosen is
// displayed, and the next list hides them.
void TestSearch::nothingFoundOffersNearestKeywords()
{
    QFETCH(Mode, mode);
    QFETCH(QString, term);
    QFETCH(QStringList, nearest);
    choose(mode);
    panel().txtKey->setText(term);
    panel().cmdSearch->click();
    QCOMPARE(m_boxes->prompts(), QStringList{NotFound});
    QCOMPARE(listed(), QStringList{});
    QCOMPARE(panel().picNearest->offered(), nearest);
    if (nearest.isEmpty())
        return;
    QVERIFY(panel().picNearest->isVisible());

    // Clicking the first offered keyword fills the box, lists that keyword alone and hides the
    // offers; 'The Tower' has a link, so its page is loaded, and no new prompt appears.
    QTest::mouseClick(panel().picNearest->lblKeywords.first(), Qt::LeftButton);
    QCOMPARE(panel().txtKey->text(), nearest.first());
    QCOMPARE(listed(), QStringList{nearest.first()});
    QVERIFY(panel().picNearest->isHidden());
    if (nearest.first() == "The Tower")
        QTRY_COMPARE_WITH_TIMEOUT(m_maker.requestsTo("/tower").size(), 1, PageTimeout);
    QCOMPARE(m_boxes->prompts(), QStringList{NotFound});
}

// Display with the web option searches the web even with an empty box, sending an empty q and
// showing no box.
void TestSearch::displayWithWebOptionSearchesWeb()
{
    choose(Mode::Web);
    panel().cmdDisplay->click();
    QVERIFY(forms::form<frmBrowser>().isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
    QCOMPARE(m_search.requestsTo("/custom").first().queryValue("q"), QString());
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestSearch::doubleClickRunsTheFoundTest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clicked"); // a keyword, or empty for below the last item
    QTest::addColumn<QString>("page");    // the page asked for, or empty when none is
    QTest::addColumn<QStringList>("messages");
    // The web option is chosen in every row: a double click never searches the web.
    QTest::newRow("on an item") << ""
                                << "The Tower"
                                << "/tower" << QStringList{};
    QTest::newRow("below the last item, typed keyword") << " the TOWER "
                                                        << ""
                                                        << "/tower" << QStringList{};
    QTest::newRow("empty list after nothing was found") << "zzz"
                                                        << ""
                                                        << "" << QStringList{NotFound};
}

void TestSearch::doubleClickRunsTheFoundTest()
{
    QFETCH(QString, typed);
    QFETCH(QString, clicked);
    QFETCH(QString, page);
    MDI& mdi = forms::form<MDI>();
    mdi.show();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    panel().txtKey->setText(typed);
    // The list is emptied as a search that found nothing would leave it.
    if (typed == "zzz")
        panel().ShowKeywords({});
    choose(Mode::Web);
    KeywordListView& list = *panel().lstKeys;
    // Without a keyword to click, the point is 5 pixels in from the viewport's bottom-left corner,
    // which the rows take as below the last item.
    QPoint where(5, list.viewport()->height() - 5);
    if (!clicked.isEmpty()) {
        select(clicked);
        where = list.visualRect(list.currentIndex()).center();
    }
    list.setFocus();

    // As a double click arrives from the platform: a click, then the second press as a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, where);

    QTEST(m_boxes->prompts(), "messages");
    // When no page is due, focus returns to the box and neither server gets a request; in no row
    // is the search window loaded.
    if (page.isEmpty()) {
        QTRY_VERIFY(panel().txtKey->hasFocus());
        QVERIFY(awaitEarlierRequests({&m_maker, &m_search}));
        QVERIFY(m_maker.requests().isEmpty() && m_search.requests().isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_maker.requestsTo(page).size(), 1, PageTimeout);
    }
    QVERIFY(!forms::loaded<frmBrowser>());
}

// box is the keyword box's text afterwards: it becomes the displayed keyword, except when the term
// already equals one.
void TestSearch::termFromOutsideFindsKeywordsByTheirWords_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("keywords"); // listed
    QTest::addColumn<QString>("page");         // the keyword's page asked for; empty when none is
    QTest::addColumn<QString>("displayed");    // the keyword the history records; empty for none
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("box"); // the keyword box's text afterwards
    QTest::newRow("one keyword has the word") << "hermit" << QStringList{"The Hermit"} << "/hermit"
                                              << "The Hermit" << QStringList{} << "The Hermit";
    QTest::newRow("words in any order, case and spaces aside")
        << "  CUPS two " << QStringList{"Two of Cups"} << "/two-cups"
        << "Two of Cups" << QStringList{} << "Two of Cups";
    // ' tower ' equals 'Tower' once trimmed and with case aside, and an equal keyword wins over
    // word matches, so 'The Tower' is not displayed; the box keeps the term as given.
    QTest::newRow("a keyword equal to the term wins") << " tower " << QStringList{"Tower"} << "/tower-alone"
                                                      << "Tower" << QStringList{} << " tower ";
    // Two keywords have the word, so none is displayed; both appear on the home view's page for
    // the term, which asks nothing of the servers.
    QTest::newRow("several are listed on a page of ours") << "cups" << QStringList{"Two of Cups", "Ace of Cups"} << ""
                                                          << "" << QStringList{} << "cups";
    QTest::newRow("none is not found") << "wands" << QStringList{} << ""
                                       << "" << QStringList{NotFound} << "wands";
}

// A term handed over from outside that names no keyword finds the keywords that have its words.
void TestSearch::termFromOutsideFindsKeywordsByTheirWords()
{
    // A dictionary of its own, in which 'Ace of Cups' has no link. The spies catch a keyword being
    // displayed and a term page being asked for.
    QFETCH(QString, term);
    QFETCH(QStringList, keywords);
    QFETCH(QString, page);
    QFETCH(QString, displayed);
    std::vector<DictionaryRow> rows = rowsWithKeys({"The Tower", "Tower", "The Hermit", "Two of Cups", "Ace of Cups"});
    rows[0].Link = m_maker.url("/tower");
    rows[1].Link = m_maker.url("/tower-alone");
    rows[2].Link = m_maker.url("/hermit");
    rows[3].Link = m_maker.url("/two-cups");
    m_dir->writeDictionary(rows);
    QSignalSpy recorded(&panel(), &KeywordPanel::keywordDisplayed);
    QSignalSpy termPages(&panel(), &KeywordPanel::homeViewTermShowRequested);

    panel().DisplayKeyword(term);

    QCOMPARE(listed(), keywords);
    QTEST(m_boxes->prompts(), "messages");
    QTEST(panel().txtKey->text(), "box");
    QCOMPARE(recorded.size(), displayed.isEmpty() ? 0 : 1);
    if (!displayed.isEmpty()) {
        QCOMPARE(recorded.first().first().toString(), displayed);
        QTRY_COMPARE_WITH_TIMEOUT(m_maker.requestsTo(page).size(), 1, PageTimeout);
        return;
    }
    QCOMPARE(termPages.size(), keywords.isEmpty() ? 0 : 1);
    if (!keywords.isEmpty()) {
        // The signal's second argument holds the matches: those shown, then those shown for having
        // the words, in that order.
        const auto matches = termPages.first().at(1).value<TermMatches>();
        QStringList onPage;
        for (const KeywordLink& match : matches.shown + matches.withWords.shown)
            onPage << match.keyword;
        QCOMPARE(onPage, keywords);
        QTRY_COMPARE_WITH_TIMEOUT(forms::form<frmMain>().WB->LocationName(), term, PageTimeout);
    }
    QVERIFY(awaitEarlierRequests({&m_maker, &m_search}));
    QVERIFY(m_maker.requests().isEmpty() && m_search.requests().isEmpty());
}

void TestSearch::unreadableDictionaryIsReported_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("display") << "display";
    QTest::newRow("double click") << "double click";
    QTest::newRow("search button") << "search";
    QTest::newRow("enter") << "enter";
}

// The dictionary is removed after a keyword is selected and text typed; each action must show one
// box naming the dictionary's path and leave the list, the box and LookupValue untouched.
void TestSearch::unreadableDictionaryIsReported()
{
    QFETCH(QString, action);
    select("Strength");
    panel().txtKey->setText(QStringLiteral("tow"));
    LookupValue = QStringLiteral("kept");
    QVERIFY(QFile::remove(m_dir->dictionaryPath()));

    // A double click is stood for by emitting the list's activated signal for the selected row.
    if (action == "display")
        panel().cmdDisplay->click();
    else if (action == "double click")
        emit panel().lstKeys->activated(panel().lstKeys->currentIndex());
    else
        run(action == "search" ? Trigger::Button : Trigger::Enter);

    QCOMPARE(m_boxes->shown().size(), 1);
    QVERIFY2(m_boxes->prompts().first().contains(m_dir->dictionaryPath()), qPrintable(m_boxes->prompts().first()));
    QCOMPARE(listed(), Keys);
    QCOMPARE(panel().txtKey->text(), QStringLiteral("tow"));
    QCOMPARE(LookupValue, QStringLiteral("kept"));
}

CARDIVEX_WEB_TEST_MAIN(TestSearch)
#include "test_search.moc"
