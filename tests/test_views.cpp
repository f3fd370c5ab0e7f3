/*
 * Tests, with Qt Test, the program's web views: the home pane, the search window, the main
 * toolbar, the navigation buttons and the JavaScript string encoder. Two local HTTP servers play
 * the maker's site and the search engine, and FakeSiteAddresses hands their addresses to the
 * program. Each test drives the forms through forms::form and global state such as OnlineState and
 * LookupValue, then checks the titles, addresses and requests that reached each server. init gives
 * every test a fresh app folder with a two-term dictionary, fake message boxes and empty request
 * logs. cleanup unloads every form and fails the test if any message box was shown.
 */
#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/views/BrowserAddress.h"
#include "core/views/PageScript.h"
#include "core/views/SearchForm.h"
#include "core/views/TermPage.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/MDI.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/frmMain.h"
#include "gui/views/NavigationButtons.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RequestBarrier.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using Fields = QList<std::pair<QString, QString>>;

namespace {

// Upper bound, in milliseconds, for every QTRY wait here; a wait ends as soon as its condition
// holds, so only a failing test waits this long.
constexpr int PageTimeout = 20000;
// Window title a view shows before any page has supplied one of its own.
const QString Caption = QStringLiteral("Cardivex v1.10");
// Client value given to the program through m_sites, which every search request must then carry as
// its client field.
const QString SearchClient = QStringLiteral("partner-pub-test");

// What the search form sends, as the search engine expects it.
Fields searchRequestFields(const QString& query)
{
    // Order matters: asText turns these into an ordered list, so a request that sends the same
    // fields in another order fails the comparison.
    return {{"q", query},
            {"sa", "Search"},
            {"client", SearchClient},
            {"forid", "1"},
            {"ie", "ISO-8859-1"},
            {"oe", "ISO-8859-1"},
            {"cof", "GALT:#008000;GL:1;DIV:#336699;VLC:663399;AH:center;BGC:FFFFFF;LBGC:336699;ALC:0000FF;LC:"
                    "0000FF;T:000000;GFNT:0000FF;GIMP:0000FF;FORID:1;"},
            {"hl", "en"}};
}

// "name=value" per field, so that a mismatch shows which field differs.
QStringList asText(const Fields& fields)
{
    QStringList lines;
    for (const auto& [name, value] : fields)
        lines << name + '=' + value;
    return lines;
}

// Entries from top to bottom, so index 0 is the newest address in the history box.
QStringList historyOf(const QComboBox& history)
{
    QStringList entries;
    for (int i = 0; i < history.count(); ++i)
        entries << history.itemText(i);
    return entries;
}

// The home pane is frmMain's WB and the search pane is frmBrowser's brwWebBrowser; both are
// reached through forms::form, like every other form in these tests.
WebBrowser& homeBrowser() { return *forms::form<frmMain>().WB; }

WebBrowser& searchBrowser() { return *forms::form<frmBrowser>().brwWebBrowser; }

// The keyword goes into the text box of MDI's left panel, where RunWebSearch and the home view
// read it.
void typeKeyword(const QString& text) { forms::form<MDI>().picLeft->txtKey->setText(text); }

} // namespace

// Each private slot is a test case; a slot ending in _data supplies rows to the slot of the same
// name, and init and cleanup wrap each row.
class TestViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void javaScriptStringsArriveUnchanged_data();
    void javaScriptStringsArriveUnchanged();

    void webSearchSendsTheFormsRequest_data();
    void webSearchSendsTheFormsRequest();
    void bareTextIsSearchedForOnlyWhenAsked();
    void searchFormIsSubmittedOncePerLoad();
    void captionAndHistoryFollowThePages();
    void offlineStartShowsNoticesAndRequestsNothing();
    void homeViewConsumesTheWaitingAddress();
    void searchEngineHomeAtLoadSearchesForTheKeyword();
    void toolbarActsOnHomeViewBehindSearchWindow_data();
    void toolbarActsOnHomeViewBehindSearchWindow();
    void unknownToolbarKeyLoadsNothing();
    void navigationButtonsStandInKeyOrder_data();
    void navigationButtonsStandInKeyOrder();
    void navigationIconsComeFromOneSet_data();
    void navigationIconsComeFromOneSet();
    void refusedAddressesAreNotLoaded_data();
    void refusedAddressesAreNotLoaded();
    void pageCannotLeaveTheWeb();
    void hidingSearchWindowNeverLoadsIt();
    void childWindowsFillTheFreeArea();
    void promotionLinkOpensHomePage();
    void zoomIsKeptForTheNextStart();

private:
    // The spy is attached before Navigate so a DocumentComplete sent during or right after the
    // call is not missed.
    void loadAndWait(WebBrowser& browser, const QString& address);
    // Succeeds once the search pane's address is under /custom?, which is where the search form
    // submits.
    void waitForSearchResults();

    // m_maker and m_search are declared before m_sites, so their addresses already exist when
    // m_sites is built from them.
    HttpServer m_maker;
    HttpServer m_search;
    // Held by pointer so init can build fresh ones for each test and cleanup can drop them in a
    // set order.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    FakeSiteAddresses m_sites{{m_maker.address(), m_search.address(), SearchClient}};
};

void TestViews::initTestCase()
{
    // Titled pages let tests wait on LocationName.
    m_maker.setTitledPage("/", "Maker home");
    m_maker.setTitledPage("/a", "Page A");
    m_maker.setTitledPage("/b", "Page B");
    // /slow is given to setHanging; the Stop row navigates there and then expects the request to
    // show up in abandoned().
    m_maker.setHanging("/slow");
    m_search.setTitledPage("/", "Search home");
    m_search.setTitledPage("/custom", "Search results");
}

void TestViews::init()
{
    // "Ace of Cups" here is the term that bareTextIsSearchedForOnlyWhenAsked expects to be shown
    // as a page.
    m_dir = std::make_unique<TempAppDir>();
    m_dir->writeDictionary(rowsWithKeys({"The Tower", "Ace of Cups"}));
    m_boxes = std::make_unique<FakeMessageBoxes>();
    // Every test starts online with no waiting address; offline tests set OnlineState to 0
    // themselves.
    OnlineState = 1;
    LookupValue.clear();
    // Request logs start empty, so each test's counts cover only its own requests.
    m_maker.clearRequests();
    m_search.clearRequests();
}

void TestViews::cleanup()
{
    // Forms are unloaded before the check, so a message box raised while they close still fails
    // the test.
    unloadEveryForm();
    QVERIFY(m_boxes->shown().isEmpty());
    m_boxes.reset();
    m_dir.reset();
}

void TestViews::loadAndWait(WebBrowser& browser, const QString& address)
{
    QSignalSpy completed(&browser, &WebBrowser::DocumentComplete);
    browser.Navigate(address);
    // QTRY keeps the event loop running while it polls, which lets the web engine load the page
    // and emit the signal.
    QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), PageTimeout);
}

void TestViews::waitForSearchResults()
{
    QTRY_VERIFY_WITH_TIMEOUT(searchBrowser().LocationURL().startsWith(m_search.url("/custom?")), PageTimeout);
}

void TestViews::javaScriptStringsArriveUnchanged_data()
{
    // The rows hold characters that can end or break a JavaScript string or an inline script:
    // quotes, backslashes, "</script>", every line terminator including U+2028 and U+2029, a
    // character beyond 16 bits, and the empty string.
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("He said \"it's\" `so`");
    QTest::newRow("backslashes") << QStringLiteral("C:\\new\\table \\u0041");
    QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree\rfour\tfive");
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("non-Latin letters") << QStringLiteral("König Жрица 塔 \U0001F0A1");
    QTest::newRow("empty") << QString();
}

void TestViews::javaScriptStringsArriveUnchanged()
{
    QFETCH(QString, text);
    // The literal may hold only printable ASCII and no '<', so it keeps its meaning in any page
    // encoding and cannot close a script element.
    const QString literal = JavaScriptString(text);
    for (const QChar character : literal)
        QVERIFY2(character.unicode() >= 0x20 && character.unicode() < 0x7f, "only printable ASCII");
    QVERIFY(!literal.contains('<'));

    // A fresh profile and a blank page give the literal a place to run without loading anything
    // from either server.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl("about:blank"));
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), PageTimeout);
    std::optional<QString> result;
    // A string literal run as a whole script evaluates to that string, so comparing the callback's
    // value with text proves the encoding round-trips.
    page.runJavaScript(literal, [&result](const QVariant& value) { result = value.toString(); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), PageTimeout);
    QCOMPARE(*result, text);
}

void TestViews::webSearchSendsTheFormsRequest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    // Typed text with spaces keeps them, but text made only of spaces becomes an empty query; in
    // the wire form spaces are '+', so " tower card " goes as "+tower+card+".
    QTest::addColumn<QByteArray>("sent"); // the q field as it goes over the wire
    QTest::newRow("spaces kept") << " tower card "
                                 << " tower card " << QByteArray("+tower+card+");
    QTest::newRow("empty box") << ""
                               << "" << QByteArray();
    QTest::newRow("only spaces") << "   "
                                 << "" << QByteArray();
    QTest::newRow("quotes and backslashes")
        << "say \"hi\" it's C:\\tarot\\"
        << "say \"hi\" it's C:\\tarot\\" << QByteArray("say+%22hi%22+it%27s+C%3A%5Ctarot%5C");
    QTest::newRow("script end") << "</script><b>tower"
                                << "</script><b>tower" << QByteArray("%3C%2Fscript%3E%3Cb%3Etower");
    // The form declares ISO-8859-1, which a browser sends as Windows-1252; what that lacks goes
    // as numeric character references.
    QTest::newRow("Latin-1, euro, star") << "Çé ü € ☆"
                                         << "Çé ü € ☆" << QByteArray("%C7%E9+%FC+%80+%26%239734%3B");
    // Ж is 1046, а is 1072 and 塔 is 22612; 𝄞 is U+1D11E, that is 119070, so the reference holds
    // the whole code point and not its two UTF-16 halves.
    QTest::newRow("Cyrillic, Han, beyond 16 bits") << "König Жа 塔𝄞"
                                                   << "König Жа 塔𝄞"
                                                   << QByteArray("K%F6nig+%26%231046%3B%26%231072%3B+%26%2322612%3B"
                                                                 "%26%23119070%3B");
}

void TestViews::webSearchSendsTheFormsRequest()
{
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QFETCH(QByteArray, sent);
    typeKeyword(typed);
    RunWebSearch();
    // QueryString holds the query after the blank-only case has been emptied.
    QCOMPARE(forms::form<frmBrowser>().QueryString, query);

    // Exactly one /custom request must arrive, so a second submission of the form would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
    const HttpRequest request = m_search.requestsTo("/custom").first();
    QCOMPARE(request.method, "GET");
    // request.query is already decoded, so the raw target is cut after '?' to check the q field
    // byte for byte; an empty query must go as "q=".
    QCOMPARE(request.target.sliced(request.target.indexOf('?') + 1).split('&').first(), "q=" + sent);
    // With q checked raw above, the remaining fields are compared as decoded text in order, and
    // mid(1) drops the q line from both lists.
    QCOMPARE(asText(request.query).mid(1), asText(searchRequestFields(query)).mid(1));
    // A search started without the page sends exactly what the page's form sent.
    QCOMPARE(request.target, WebSearchAddress(query).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    // A search must send nothing to the maker's site.
    QVERIFY(m_maker.requests().isEmpty());
}

// A bare text is shown on a page of ours; only its link searches the web, with the form's request.
void TestViews::bareTextIsSearchedForOnlyWhenAsked()
{
    m_search.clearRequests();
    // Text that is not an address is shown as our own page titled with the trimmed text, and
    // nothing goes to the search engine.
    homeBrowser().Navigate("  Ace of Cups  ");
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), QStringLiteral("Ace of Cups"), PageTimeout);
    // Waits on the server through awaitEarlierRequests before the empty check, and requires it to
    // return true.
    QVERIFY(awaitEarlierRequests({&m_search}));
    QVERIFY(m_search.requests().isEmpty());

    // Only the term page's search link starts the search, and it sends the same fields the form
    // sends for the trimmed term.
    homeBrowser().clickElement(TermPageSearchLink);
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
    QCOMPARE(asText(m_search.requestsTo("/custom").first().query), asText(searchRequestFields("Ace of Cups")));
}

void TestViews::searchFormIsSubmittedOncePerLoad()
{
    typeKeyword("tower");
    RunWebSearch();
    waitForSearchResults();
    // Leaving for about:blank counts as a new load; if that load submitted the form again, a
    // second /custom request would show up here.
    loadAndWait(searchBrowser(), "about:blank");
    QVERIFY(awaitEarlierRequests({&m_search}));
    QCOMPARE(m_search.requestsTo("/custom").size(), 1);
    QCOMPARE(searchBrowser().LocationURL(), "about:blank");

    // A new RunWebSearch submits again, so the count goes from 1 to 2.
    RunWebSearch();
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 2, PageTimeout);
}

void TestViews::captionAndHistoryFollowThePages()
{
    typeKeyword("tower");
    RunWebSearch();
    frmBrowser& window = forms::form<frmBrowser>();
    // Right after RunWebSearch the title is still Caption, because no page has given a title yet.
    QCOMPARE(window.windowTitle(), Caption);
    waitForSearchResults();
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), "Search results", PageTimeout);
    const QString results = searchBrowser().LocationURL();
    QCOMPARE(historyOf(*window.cboAddress), QStringList{results});

    // Revisiting /a moves it to the top instead of adding it twice, which yields the history /a,
    // /b, results.
    for (const char* page : {"/a", "/b", "/a"})
        loadAndWait(searchBrowser(), m_maker.url(page));
    QCOMPARE(window.windowTitle(), "Page A");
    QCOMPARE(historyOf(*window.cboAddress), QStringList({m_maker.url("/a"), m_maker.url("/b"), results}));
    // The newest entry, at index 0, is the one selected.
    QCOMPARE(window.cboAddress->currentIndex(), 0);
}

void TestViews::offlineStartShowsNoticesAndRequestsNothing()
{
    OnlineState = 0;
    // A waiting address is set to show that an offline start leaves it untouched.
    LookupValue = m_maker.url("/a");
    typeKeyword("tower");
    frmMain& home = forms::form<frmMain>();
    home.show();
    RunWebSearch();
    frmBrowser& search = forms::form<frmBrowser>();
    QVERIFY(awaitEarlierRequests({&m_maker, &m_search}));

    // Offline, both windows hide their browser and show the same notice in their caption label
    // instead.
    for (auto [browser, notice] : {std::pair{home.WB, home.lblCaption}, {search.brwWebBrowser, search.lblCaption}}) {
        QVERIFY(browser->isHidden());
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), "You must be connected to the internet in order to use this software.");
    }
    QCOMPARE(LookupValue, m_maker.url("/a"));
    QCOMPARE(search.windowTitle(), Caption);
    // The query stays empty even though a keyword was typed, since no search runs offline.
    QCOMPARE(search.QueryString, QString());
    QVERIFY(m_maker.requests().isEmpty());
    QVERIFY(m_search.requests().isEmpty());
}

void TestViews::homeViewConsumesTheWaitingAddress()
{
    LookupValue = m_maker.url("/a");
    // Creating frmMain takes LookupValue, clears it and loads that address.
    forms::form<frmMain>();
    QCOMPARE(LookupValue, QString());
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Page A", PageTimeout);

    forms::unload<frmMain>();
    // Runs the pending deferred deletes, so the old form is really gone and the next call builds a
    // new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no waiting address, the new form loads the maker's home page, and requests it only
    // once.
    forms::form<frmMain>();
    QCOMPARE(LookupValue, QString());
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Maker home", PageTimeout);
    QCOMPARE(m_maker.requestsTo("/").size(), 1);
    QCOMPARE(forms::form<frmMain>().windowTitle(), Caption);
}

void TestViews::searchEngineHomeAtLoadSearchesForTheKeyword()
{
    // When the waiting address is the search engine's home, the home pane searches for the trimmed
    // keyword instead: one /custom request, no request for "/", and no search window created.
    LookupValue = m_search.address();
    typeKeyword("  The Tower ");
    forms::form<frmMain>();
    QCOMPARE(LookupValue, QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_search.requestsTo("/custom").size(), 1, PageTimeout);
    QCOMPARE(asText(m_search.requestsTo("/custom").first().query), asText(searchRequestFields("The Tower")));
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Search results", PageTimeout);
    QVERIFY(m_search.requestsTo("/").isEmpty());
    QVERIFY(!forms::loaded<frmBrowser>());
}

void TestViews::toolbarActsOnHomeViewBehindSearchWindow_data()
{
    // Every row starts with the home pane at /b, with /a behind it in its history.
    QTest::addColumn<QStringList>("before"); // keys clicked first
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");          // the home view's page afterwards
    QTest::addColumn<QString>("requested");     // on the maker's site (m:) or the search engine's (s:)
    QTest::addColumn<QStringList>("abandoned"); // requests given up on the maker's site

    const QStringList none;
    // Back and Forward move through history without any new request, while Refresh requests /b
    // again.
    QTest::newRow("Back") << none << "Back"
                          << "/a"
                          << "" << none;
    QTest::newRow("Forward") << QStringList{"Back"} << "Forward"
                             << "/b"
                             << "" << none;
    QTest::newRow("Refresh") << none << "Refresh"
                             << "/b"
                             << "m:/b" << none;
    QTest::newRow("Home") << none << "Home"
                          << "/"
                          << "m:/" << none;
    // Search sends the home pane to the search engine's home page; the "s:" prefix marks that
    // server.
    QTest::newRow("Search") << none << "Search"
                            << "s:/"
                            << "s:/" << none;
    // Stop is clicked while /slow is still unanswered, so the pane stays on /b and the server
    // records /slow as given up.
    QTest::newRow("Stop") << QStringList{"/slow"} << "Stop"
                          << "/b"
                          << "" << QStringList{"/slow"};
    // Keys are matched by exact case: "back" has no button, goes to TB_ButtonClick and changes
    // nothing.
    QTest::newRow("key in other case") << none << "back"
                                       << "/b"
                                       << "" << none;
    QTest::newRow("unknown key") << none << "Print"
                                 << "/b"
                                 << "" << none;
}

void TestViews::toolbarActsOnHomeViewBehindSearchWindow()
{
    QFETCH(QStringList, before);
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QString, requested);
    QFETCH(QStringList, abandoned);
    // Turns a row's place into an address: "s:/x" means the search server's /x, anything else the
    // maker's site.
    const auto address = [this](const QString& where) {
        return where.startsWith("s:") ? m_search.url(where.mid(2)) : m_maker.url(where);
    };

    MDI& main = forms::form<MDI>();
    LookupValue = m_maker.url("/a");
    forms::form<frmMain>().show();
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Page A", PageTimeout);
    loadAndWait(homeBrowser(), m_maker.url("/b"));
    for (const QString& step : before) {
        // A path step waits only for its request to arrive, since /slow never finishes; a key step
        // waits until the pane has left /b.
        if (step.startsWith('/')) {
            homeBrowser().Navigate(m_maker.url(step));
            QTRY_VERIFY_WITH_TIMEOUT(!m_maker.requestsTo(step).isEmpty(), PageTimeout);
        } else {
            main.TB->findChild<QToolButton*>(step)->click();
            QTRY_VERIFY_WITH_TIMEOUT(homeBrowser().LocationURL() != m_maker.url("/b"), PageTimeout);
        }
    }
    typeKeyword("tower");
    RunWebSearch();
    waitForSearchResults();
    // The search window is checked to be the active child, so the key below has to reach the home
    // view behind it.
    QCOMPARE(main.clientArea->activeSubWindow(), &forms::form<frmBrowser>());
    const QString results = searchBrowser().LocationURL();
    // Logs are cleared so that only the requests caused by the key are compared.
    m_maker.clearRequests();
    m_search.clearRequests();

    // A key with a button is clicked as a user would; a key with none is passed straight to
    // TB_ButtonClick.
    if (QToolButton* button = main.TB->findChild<QToolButton*>(key))
        button->click();
    else
        main.TB_ButtonClick(key);

    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationURL(), address(page), PageTimeout);
    // The address is checked again after earlier requests have been awaited, so a late navigation
    // would still be caught.
    QVERIFY(awaitEarlierRequests({&m_maker, &m_search}));
    QCOMPARE(homeBrowser().LocationURL(), address(page));
    // The search pane must keep its results page whatever the key did.
    QCOMPARE(searchBrowser().LocationURL(), results);
    QStringList seen;
    for (const HttpRequest& request : m_maker.requests())
        seen << "m:" + request.path;
    for (const HttpRequest& request : m_search.requests())
        seen << "s:" + request.path;
    // An empty "requested" means that neither server received anything.
    QCOMPARE(seen, requested.isEmpty() ? QStringList() : QStringList{requested});
    QCOMPARE(m_maker.abandoned(), abandoned);
}

void TestViews::unknownToolbarKeyLoadsNothing()
{
    // An unknown key on a fresh main window must not even create the home form.
    forms::form<MDI>().TB_ButtonClick("Print");
    QVERIFY(!forms::loaded<frmMain>());
}

void TestViews::navigationButtonsStandInKeyOrder_data()
{
    QTest::addColumn<bool>("searchWindow");
    QTest::newRow("main window's toolbar") << false;
    QTest::newRow("search window's hidden toolbar") << true;
}

void TestViews::navigationButtonsStandInKeyOrder()
{
    QFETCH(bool, searchWindow);
    OnlineState = 0;
    // The cast gives both branches of the conditional one pointer type; offline, no pages load
    // while the bars are checked.
    QWidget* bar = searchWindow ? static_cast<QWidget*>(forms::form<frmBrowser>().tbToolBar) : forms::form<MDI>().TB;
    const QList<QIcon>& images = searchWindow ? forms::form<frmBrowser>().imlIcons : forms::form<MDI>().IL;

    QCOMPARE(images.size(), 6);
    QStringList tooltips;
    int left = -1;
    // For every key, the button's object name, tooltip and accessible name are the key itself and
    // its text is empty.
    for (qsizetype n = 0; n < NavigationKeys.size(); ++n) {
        const auto* button = bar->findChild<QToolButton*>(NavigationKeys[n]);
        QVERIFY(button);
        tooltips << button->toolTip();
        QVERIFY(button->text().isEmpty());
        // Drawn as a vector: a sharp screen gets twice the pixels, not a blown-up 24-pixel image.
        QCOMPARE(images[n].pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
        QCOMPARE(button->accessibleName(), NavigationKeys[n]);
        // The drawn picture stands in where the desktop's icon theme lacks one.
        if (button->icon().name().isEmpty())
            QCOMPARE(button->icon().cacheKey(), images[n].cacheKey());
        // Strictly growing x positions mean the buttons stand left to right in key order.
        QVERIFY(button->x() > left);
        left = button->x();
    }
    QCOMPARE(tooltips, NavigationKeys);
    // The banner of the main window's toolbar starts with Label4 at 2400 twips.
    QVERIFY(bar->findChild<QToolButton*>("Search")->geometry().right() < 2400 / 15);
    // The main toolbar is shown and the search window's toolbar is hidden.
    QCOMPARE(bar->isHidden(), searchWindow);
}

void TestViews::navigationIconsComeFromOneSet_data()
{
    QTest::addColumn<QStringList>("themeHas");
    QTest::addColumn<int>("themed"); // buttons that show the theme's picture
    const QStringList four = {"go-previous", "go-next", "view-refresh", "go-home"};
    // The theme's icons are used for all six buttons or for none: a theme with four of the six
    // gives 0 themed buttons.
    QTest::newRow("a theme without two of them") << four << 0;
    QTest::newRow("a theme with all six") << four + QStringList{"process-stop", "edit-find"} << 6;
}

void TestViews::navigationIconsComeFromOneSet()
{
    QFETCH(QStringList, themeHas);
    QTemporaryDir folder;
    // A name of its own per row: the icon loader keeps what it found under a theme's name.
    const QString name = QStringLiteral("with-%1").arg(themeHas.size());
    QDir theme(folder.filePath(name));
    QVERIFY(theme.mkpath("24x24/actions"));
    QFile index(theme.filePath("index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // A minimal theme index with one fixed 24-pixel folder of actions, named after this row's
    // theme.
    index.write("[Icon Theme]\nName=" + name.toUtf8() +
                "\nDirectories=24x24/actions\n[24x24/actions]\nSize=24\nType=Fixed\n");
    index.close();
    // Dark, so that it shows on the bar as clearly as the program's own pictures.
    QPixmap picture(24, 24);
    picture.fill(Qt::black);
    for (const QString& icon : themeHas)
        QVERIFY(picture.save(theme.filePath("24x24/actions/" + icon + ".png")));
    // The global theme settings are saved here and restored before QTEST, so a failing comparison
    // cannot leave this theme in place for later tests.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName(name);

    QWidget bar;
    // A button counts as themed when its icon carries a theme name.
    const QList<QToolButton*> buttons = AddNavigationButtons(&bar, NavigationImages());
    const auto themed = std::count_if(buttons.begin(), buttons.end(),
                                      [](const QToolButton* button) { return !button->icon().name().isEmpty(); });
    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
    QTEST(int(themed), "themed");
}

void TestViews::refusedAddressesAreNotLoaded_data()
{
    QTest::addColumn<QString>("address");
    // Each row is a scheme the pane refuses: script, local file, data, and any about page other
    // than about:blank.
    QTest::newRow("script") << "javascript:document.title='taken'";
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("data") << "data:text/html,<title>taken</title>";
    QTest::newRow("other about page") << "about:version";
}

void TestViews::refusedAddressesAreNotLoaded()
{
    QFETCH(QString, address);
    LookupValue = m_maker.url("/a");
    // The first page's completion, which may come after its title, must not be taken for the refusal's.
    QSignalSpy pageA(forms::form<frmMain>().WB, &WebBrowser::DocumentComplete);
    // DocumentComplete carries the URL, so the wait is for the completion of /a in particular.
    QTRY_VERIFY_WITH_TIMEOUT(pageA.contains(QVariantList{m_maker.url("/a")}), PageTimeout);
    QCOMPARE(homeBrowser().LocationName(), "Page A");
    m_maker.clearRequests();

    loadAndWait(homeBrowser(), address);
    // A refused address leaves the pane on about:blank, titled "Address not opened", and sends no
    // request anywhere.
    QCOMPARE(homeBrowser().LocationURL(), "about:blank");
    QCOMPARE(homeBrowser().LocationName(), "Address not opened");
    QVERIFY(m_maker.requests().isEmpty());
    QVERIFY(m_search.requests().isEmpty());
}

void TestViews::pageCannotLeaveTheWeb()
{
    // A page can send its pane to an address of its own making that is no web page.
    m_maker.setPage("/leave", "<html><head><title>Leaving</title><script>location.href = URL.createObjectURL("
                              "new Blob(['<title>taken</title>'], {type: 'text/html'}));</script></head></html>");
    LookupValue = m_maker.url("/leave");
    forms::form<frmMain>();
    // The blob address made by the page's script is refused like a typed one: the pane ends on
    // about:blank with the refusal title.
    QTRY_COMPARE_WITH_TIMEOUT(homeBrowser().LocationName(), "Address not opened", PageTimeout);
    QCOMPARE(homeBrowser().LocationURL(), "about:blank");
}

void TestViews::hidingSearchWindowNeverLoadsIt()
{
    // Hiding the search window before it exists must not create it.
    HideWebSearch();
    QVERIFY(!forms::loaded<frmBrowser>());

    forms::form<MDI>().show();
    typeKeyword("tower");
    RunWebSearch();
    waitForSearchResults();
    const QString results = searchBrowser().LocationURL();
    // After a search, hiding keeps the window loaded but hidden, with its results page kept.
    HideWebSearch();
    QVERIFY(forms::loaded<frmBrowser>());
    QVERIFY(forms::form<frmBrowser>().isHidden());
    QCOMPARE(searchBrowser().LocationURL(), results);
}

void TestViews::childWindowsFillTheFreeArea()
{
    // Offline, so the windows are built without loading any pages.
    OnlineState = 0;
    MDI& main = forms::form<MDI>();
    main.show();
    forms::form<frmMain>().show();
    RunWebSearch();
    const QList<std::pair<ChildWindow*, QWidget*>> windows = {
        {&forms::form<frmMain>(), forms::form<frmMain>().WB},
        {&forms::form<frmBrowser>(), forms::form<frmBrowser>().brwWebBrowser}};

    const auto fillFreeArea = [&] {
        // The free area is the MDI viewport's size at its origin; each child window and its
        // browser must cover exactly that.
        const QRect freeArea(QPoint(0, 0), main.clientArea->viewport()->size());
        for (auto [window, browser] : windows)
            if (window->geometry() != freeArea || browser->geometry() != freeArea)
                return false;
        return true;
    };
    // Growing and then shrinking sizes show that the windows follow the main window both ways.
    for (const QSize size : {QSize(800, 600), QSize(1100, 760), QSize(640, 480)}) {
        main.resize(size);
        QTRY_VERIFY(fillFreeArea());
    }
    for (auto [window, browser] : windows) {
        // Both children are frameless and live in the main window's client area.
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->mdiArea(), main.clientArea);
    }
}

void TestViews::promotionLinkOpensHomePage()
{
    OnlineState = 0;
    // FakeShell records the addresses handed to the desktop; emitting the link "home" must open
    // HomePageAddress exactly once.
    FakeShell shell;
    emit forms::form<frmBrowser>().Label61->linkActivated("home");
    QCOMPARE(shell.opened(), QStringList{HomePageAddress()});
}

// A pane made at the next start, the first page it loads and the next keep the zoom last chosen.
void TestViews::zoomIsKeptForTheNextStart()
{
    // TempSettings keeps the stored zoom apart from the user's settings.
    TempSettings settings;
    homeBrowser().ZoomIn();
    homeBrowser().ZoomIn();
    // Two ZoomIn steps from a fresh pane reach 1.25.
    QCOMPARE(homeBrowser().ZoomFactor(), 1.25);
    // After every form is unloaded, homeBrowser() builds a new pane, which must start at the
    // stored 1.25 and keep it on /a and /b.
    unloadEveryForm();
    loadAndWait(homeBrowser(), m_maker.url("/a"));
    QCOMPARE(homeBrowser().ZoomFactor(), 1.25);
    loadAndWait(homeBrowser(), m_maker.url("/b"));
    QCOMPARE(homeBrowser().ZoomFactor(), 1.25);
    // Zoom is set back to its default before the test ends.
    homeBrowser().ResetZoom();
}

CARDIVEX_WEB_TEST_MAIN(TestViews)
#include "test_views.moc"
