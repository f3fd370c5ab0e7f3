// Definitions read offline: each page the home view shows is kept, File ▸ Keep Definitions Offline…
// keeps the rest, and offline the kept copies stand in for the pages.

#include "core/common/ProgramState.h"
#include "core/fulltext/SearchResultsPage.h"
#include "core/history/KeywordLists.h"
#include "core/offline/KeptPages.h"
#include "gui/fulltext/SearchDefinitions.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/offline/DefinitionFetcher.h"
#include "gui/offline/frmKeepOffline.h"
#include "gui/offline/PageKeeper.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/shell/StatusLine.h"
#include "gui/views/FindBar.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/MhtmlFixtures.h"
#include "support/RequestBarrier.h"
#include "support/SmallDisk.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

#include <sys/stat.h>

namespace {

// Upper bound in milliseconds for every wait on a page load, a copy being written or a fetch run,
// passed to the QTRY_*_WITH_TIMEOUT checks and to QSignalSpy::wait.
constexpr int PageTimeout = 20000;

// A picture of one pixel.
const QByteArray CardPicture = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Gives an empty array when the file cannot be opened, so a missing copy compares unequal to any
// real content instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first because init removes the kept-pages folder before each test. A
// failed check returns from this helper only, but it still marks the test as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file is found through the address's kept-page path and then parsed; tests wait on the
// optional's presence to know a copy has been written and can be read.
std::optional<KeptPage> keptCopyOf(const QString& address)
{
    return ParseKeptPage(readFile(KeptPagePath(QUrl(address))));
}

// Uses the machine's locale and short format, as the kept-copy bar does, so expected texts match
// on any locale.
QString today() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// An address where nothing answers: the port of a server closed just now.
QString unreachableAddress(const QString& path)
{
    // Listening on port 0 takes any free port; the server is destroyed on return, so nothing
    // answers at that port afterwards. An empty string comes back if no port could be taken.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return {};
    return QStringLiteral("http://127.0.0.1:%1%2").arg(closed.serverPort()).arg(path);
}

MDI& mainWindow() { return forms::form<MDI>(); }
frmMain& homeView() { return forms::form<frmMain>(); }
// Dereferences the lookup unchecked, so the browser must hold a label named lblKeptCopy.
QLabel& keptBar() { return *homeView().WB->findChild<QLabel*>(QStringLiteral("lblKeptCopy")); }

QString statusText()
{
    // Empty text when the main window has no status line, so QTRY checks on it keep polling
    // instead of crashing.
    const auto* line = mainWindow().findChild<StatusLine*>();
    return line ? line->lblMessage->text() : QString();
}

} // namespace

// QtTest runs initTestCase once, then wraps each private test slot in init and cleanup, so every
// test starts with fresh folders, settings and message boxes.
class TestOffline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageKeptAsReadIsShownOffline();
    void termPageShowsOffline();
    void pageKeptAsReadIsFoundBySearchOffline();
    void searchIndexIsMadeAgainFromKeptPages();
    void linkToKeptPageOpensItsCopyOffline();
    void unreachablePageShowsItsCopy();
    void oldCopyIsKeptAfresh_data();
    void oldCopyIsKeptAfresh();
    void damagedCopyIsReportedAndKeptAfresh();
    void fullDiskKeepsTheOldCopyAndSaysSo();
    void keepDefinitionsOfflineFetchesEveryPageNotKept();
    void cancelLosesNothingKept();
    void slowPageTimesOut();

private:
    void startProgram(int connected);
    QString url(const QString& path) const { return m_site.url(path); }

    // Local server that serves the fixture pages and records each request, so tests can prove that
    // nothing went to the network.
    HttpServer m_site;
    // These three are rebuilt in init and dropped in cleanup, so each test works in its own folder
    // and settings.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    // Built from m_site's address, which works only because m_site is declared, and so
    // constructed, before this member.
    FakeSiteAddresses m_sites{{m_site.address(), m_site.address(), QStringLiteral("partner")}};
};

void TestOffline::initTestCase()
{
    // Pages are set up once for all tests. /moon.html is never served, so any fetch of it fails.
    m_site.setTitledPage("/", "Maker home");
    // The page links a style sheet and a picture, so a kept copy must bundle both parts to count
    // as whole.
    m_site.setPage("/tower.html", "<!DOCTYPE html><html><head><title>The Tower</title>"
                                  "<link rel=\"stylesheet\" href=\"/style.css\"></head><body><h1>The Tower</h1>"
                                  "<img src=\"/card.png\" alt=\"The card\"><p>Sudden change.</p></body></html>");
    m_site.setFile("/style.css", "h1 { color: #803000; }", "text/css");
    m_site.setFile("/card.png", CardPicture, "image/png");
    m_site.setTitledPage("/strength.html", "Strength");
    m_site.setTitledPage("/star.html", "The Star");
    // This address never answers, which the cancel and timeout tests depend on.
    m_site.setHanging("/slow.html");
}

void TestOffline::init()
{
    // Copies and the search index from earlier tests are removed so that each test sees only the
    // copies it writes.
    QDir(KeptPagesFolder()).removeRecursively();
    QDir(KeptListsFolder() + "/search").removeRecursively();
    m_dir = std::make_unique<TempAppDir>();
    // Four keywords. With the Tower copy already kept, a full offline run has three pages to
    // fetch, and one of them fails.
    m_dir->writeDictionary({
        {"The Tower", url("/tower.html"), {}},
        {"Strength", url("/strength.html"), {}},
        {"The Star", url("/star.html"), {}},
        {"The Moon", url("/moon.html"), {}}, // never found
    });
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<FakeMessageBoxes>();
    // Each test starts online; the offline tests set this to 0 themselves.
    OnlineState = 1;
    LookupValue.clear();
    m_site.clearRequests();
}

void TestOffline::cleanup()
{
    // Forms are closed before the settings and the folder they use go away.
    unloadEveryForm();
    m_boxes.reset();
    m_settings.reset();
    m_dir.reset();
}

// A start of the program, with the connection test's answer.
void TestOffline::startProgram(int connected)
{
    // Forms from earlier starts are unloaded so that RunStartup builds them afresh. The fake
    // connectivity answer lasts only until this function returns, which covers the connection
    // test.
    unloadEveryForm();
    const FakeConnectivity connectivity([connected] { return connected; });
    RunStartup();
    QVERIFY(forms::loaded<frmMain>());
}

void TestOffline::pageKeptAsReadIsShownOffline()
{
    // Online, showing a keyword's page keeps it; the wait ends once the copy has been written and
    // parses.
    startProgram(1);
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QTRY_VERIFY_WITH_TIMEOUT(keptCopyOf(url("/tower.html")), PageTimeout);
    // Whole, with its picture and style sheet; the maker's home page, shown first, is not kept.
    const QByteArray kept = readFile(KeptPagePath(QUrl(url("/tower.html"))));
    // Each part of the MHTML copy carries its Content-Location, so these headers show that the
    // picture and the style sheet are stored inside it.
    QVERIFY(kept.contains("Content-Location: " + url("/card.png").toUtf8()));
    QVERIFY(kept.contains("Content-Location: " + url("/style.css").toUtf8()));
    QCOMPARE(keptCopyOf(url("/tower.html"))->title, "The Tower");
    // Exactly one page: the home page shown at start adds none.
    QCOMPARE(MeasureKeptPages().pages, 1);
    struct stat status {};
    // Checks the copy's permission bits on disk: read and write for the owner, nothing for anyone
    // else.
    QCOMPARE(::stat(QFile::encodeName(KeptPagePath(QUrl(url("/tower.html")))).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);

    // Second start, offline. Requests are cleared so that any request after this would show the
    // copy was not used.
    startProgram(0);
    m_site.clearRequests();
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "The Tower", PageTimeout);
    // The browser sits on the local file of the copy, not on the web address.
    QCOMPARE(homeView().WB->LocationURL(), QUrl::fromLocalFile(KeptPagePath(QUrl(url("/tower.html")))).toString());
    QVERIFY(homeView().WB->isVisible());
    QVERIFY(homeView().lblCaption->isHidden());
    // The saved date is today because the copy was made earlier in this same test.
    const QString saved = QStringLiteral("This is a copy saved on %1. You are offline.").arg(today());
    QVERIFY(keptBar().isVisible());
    QCOMPARE(keptBar().text(), saved);
    // The status line may update after the page does, so this is polled.
    QTRY_COMPARE(statusText(), saved);

    // A keyword whose page is not kept shows the notice, as it always did offline.
    mainWindow().picLeft->DisplayKeyword("Strength");
    // Checked straight away with no wait: the notice replaces the browser as soon as the keyword
    // is shown.
    QVERIFY(homeView().WB->isHidden());
    QVERIFY(homeView().lblCaption->isVisible());
    QCOMPARE(homeView().lblCaption->text(), "You must be connected to the internet in order to use this software.");
    // Requests still in flight are waited for before the count, so a late one cannot slip past the
    // zero check.
    QVERIFY(awaitEarlierRequests({&m_site}));
    QCOMPARE(m_site.requests().size(), 0);
}

// The words of a page kept as read are found by the search inside the definitions, offline too,
// and its copy opens at them.
void TestOffline::pageKeptAsReadIsFoundBySearchOffline()
{
    startProgram(1);
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QTRY_VERIFY_WITH_TIMEOUT(keptCopyOf(url("/tower.html")), PageTimeout);
    // The indexer must finish with the Tower page before the restart, or the offline search would
    // find nothing.
    mainWindow().searchDefinitions->Indexer().WaitUntilIdle();

    startProgram(0);
    m_site.clearRequests();
    // Until its page has loaded, the results are not in view, and a page opened from them finds nothing.
    QSignalSpy loaded(homeView().WB, &WebBrowser::DocumentComplete);
    // The query is "changes" while the page says "change", and the find bar is later filled with
    // "change", so matching goes by word form, not by exact text.
    mainWindow().searchDefinitions->ShowResults("changes");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), SearchResultsTitle("changes"), PageTimeout);
    // Waits for a load signal whose first argument is the current location, so the results page
    // itself has loaded, not some earlier page.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().first() == homeView().WB->LocationURL(), PageTimeout);
    QVERIFY(homeView().WB->isVisible());
    QVERIFY(homeView().lblCaption->isHidden());

    // The web address is opened while offline; the copy must stand in for it.
    homeView().WB->Navigate(url("/tower.html"));
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "The Tower", PageTimeout);
    const FindBar& findBar = *homeView().WB->findChild<FindBar*>();
    QTRY_COMPARE(findBar.txtFind->text(), "change");
    // The page holds the word once, so the find bar reports one match of one.
    QTRY_COMPARE_WITH_TIMEOUT(findBar.lblMatches->text(), "1 of 1", PageTimeout);
    QVERIFY(awaitEarlierRequests({&m_site}));
    QCOMPARE(m_site.requests().size(), 0);
}

// An index that is gone is made again from the kept pages, under the keywords that lead to them.
void TestOffline::searchIndexIsMadeAgainFromKeptPages()
{
    const QByteArray date = "Tue, 01 Dec 2026 09:00:00 +0000";
    writeFile(KeptPagePath(QUrl(url("/star.html"))),
              mhtml::page(url("/star.html").toUtf8(), "Star page", date, "<p>Hope and renewal</p>"));
    // The index is deleted while the copy stays, which forces a rebuild on the next search.
    QVERIFY(QDir(KeptListsFolder() + "/search").removeRecursively());
    startProgram(0);
    SearchDefinitions& search = *mainWindow().searchDefinitions;
    // The first search starts the rebuild; waiting for the indexer makes the status message
    // certain.
    search.ShowResults("renewal");
    search.Indexer().WaitUntilIdle();
    QTRY_COMPARE(statusText(), "The search index has been rebuilt from the kept definitions.");

    // Second search, run against the rebuilt index.
    search.ShowResults("renewal");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), SearchResultsTitle("renewal"), PageTimeout);
    // At most five results are asked for. The hit's keyword is "The Star", taken from the
    // dictionary entry for the address, even though the copy's title is "Star page".
    const SearchOutcome found = search.Indexer().Index().Search("renewal", 5);
    QCOMPARE(found.results.size(), 1);
    QCOMPARE(found.results.first().keyword, "The Star");
}

void TestOffline::termPageShowsOffline()
{
    // Offline with no kept copies: the notice shows at first.
    OnlineState = 0;
    homeView().show();
    QVERIFY(homeView().lblCaption->isVisible());
    // "The" has no dictionary entry. Its page still opens, titled with the word itself, without a
    // request and without the kept-copy bar.
    mainWindow().picLeft->DisplayKeyword("The");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "The", PageTimeout);
    QVERIFY(homeView().WB->isVisible());
    QVERIFY(homeView().lblCaption->isHidden());
    QVERIFY(keptBar().isHidden());
    QVERIFY(awaitEarlierRequests({&m_site}));
    QCOMPARE(m_site.requests().size(), 0);
}

void TestOffline::linkToKeptPageOpensItsCopyOffline()
{
    // The kept copies are written with a fixed saved date, which the kept-copy bar must show
    // instead of today.
    const QByteArray date = "Tue, 01 Dec 2026 09:00:00 +0000";
    // The link fills the page, so that a click anywhere follows it.
    writeFile(KeptPagePath(QUrl(url("/tower.html"))),
              mhtml::page(url("/tower.html").toUtf8(), "The Tower", date,
                          "<a href=\"" + url("/strength.html").toUtf8() +
                              "\" style=\"display:block;height:100vh\">Strength</a>"));
    writeFile(KeptPagePath(QUrl(url("/strength.html"))),
              mhtml::page(url("/strength.html").toUtf8(), "Strength", date, "<p>Courage</p>"));
    OnlineState = 0;
    homeView().show();
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "The Tower", PageTimeout);

    // The page takes clicks once it has been drawn, which nothing reports: the click is repeated
    // until it is followed.
    const auto followLink = [] {
        // The focus proxy is the widget inside the web view that receives input; the click lands
        // at its centre, inside the link.
        QWidget* page = homeView().WB->findChild<QWebEngineView*>()->focusProxy();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        return homeView().WB->LocationName() == QLatin1StringView("Strength");
    };
    QTRY_VERIFY_WITH_TIMEOUT(followLink(), PageTimeout);
    QCOMPARE(homeView().WB->LocationURL(), QUrl::fromLocalFile(KeptPagePath(QUrl(url("/strength.html")))).toString());
    // The date shown comes from the copy's own header, not from when the test ran.
    QCOMPARE(keptBar().text(), QStringLiteral("This is a copy saved on %1. You are offline.")
                                   .arg(QLocale().toString(QDate(2026, 12, 1), QLocale::ShortFormat)));

    // A page that is not kept is not requested either.
    homeView().WB->GoHome();
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "Not kept for reading offline", PageTimeout);
    QVERIFY(keptBar().isHidden());
    QVERIFY(awaitEarlierRequests({&m_site}));
    QCOMPARE(m_site.requests().size(), 0);
}

// Online, a page the network cannot bring gives way to its copy.
void TestOffline::unreachablePageShowsItsCopy()
{
    // Online state stays at 1 from init, so the program tries the network first and falls back
    // once the connection is refused.
    const QString address = unreachableAddress("/hermit.html");
    m_dir->writeDictionary({{"The Hermit", address, {}}});
    writeFile(KeptPagePath(QUrl(address)),
              mhtml::page(address.toUtf8(), "The Hermit", "Tue, 01 Dec 2026 09:00:00 +0000", "<p>Solitude</p>"));
    homeView().show();
    mainWindow().picLeft->DisplayKeyword("The Hermit");
    QTRY_COMPARE_WITH_TIMEOUT(homeView().WB->LocationName(), "The Hermit", PageTimeout);
    QVERIFY(keptBar().isVisible());
    // Only the ending is checked, since the start of the text carries the copy's locale-formatted
    // date.
    QVERIFY(keptBar().text().endsWith("The page cannot be reached."));
}

void TestOffline::oldCopyIsKeptAfresh_data()
{
    // Rows sit either side of the refresh boundary: thirty days after saving, the copy stays;
    // thirty-one days after, it is fetched and written again.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("keptAfresh");
    // The copy was saved on 1 December 2026.
    QTest::newRow("thirty days old") << QDate(2026, 12, 31) << false;
    QTest::newRow("thirty-one days old") << QDate(2027, 1, 1) << true;
}

void TestOffline::oldCopyIsKeptAfresh()
{
    QFETCH(QDate, today);
    QFETCH(bool, keptAfresh);
    // Fakes the current date for the scope of this test only.
    const FakeToday fakeToday(today);
    const QByteArray old =
        mhtml::page(url("/tower.html").toUtf8(), "The Tower", "Tue, 01 Dec 2026 09:00:00 +0000", "<p>Old</p>");
    writeFile(KeptPagePath(QUrl(url("/tower.html"))), old);
    homeView().show();
    QSignalSpy kept(&PageKeeper::instance(), &PageKeeper::pageKept);
    QSignalSpy loaded(homeView().WB, &WebBrowser::DocumentComplete);
    mainWindow().picLeft->DisplayKeyword("The Tower");
    // Waits for the page's own load in both rows, so the "nothing kept" row is judged only after
    // the page has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.contains({url("/tower.html")}), PageTimeout);
    if (keptAfresh) {
        QTRY_COMPARE_WITH_TIMEOUT(kept.size(), 1, PageTimeout);
        // pageKept carries the web address, the page title and the copy's file path, in that
        // order.
        QCOMPARE(kept.first(),
                 QVariantList({QUrl(url("/tower.html")), "The Tower", KeptPagePath(QUrl(url("/tower.html")))}));
        // The new copy holds the served text, replacing the old one.
        QVERIFY(KeptPageText(readFile(KeptPagePath(QUrl(url("/tower.html"))))).contains("Sudden change."));
    } else {
        // Nothing was even staged.
        QVERIFY(!QFileInfo::exists(StagingPath(QUrl(url("/tower.html")))));
        QVERIFY(!QFileInfo::exists(QFileInfo(StagingPath(QUrl(url("/tower.html")))).path()));
        QCOMPARE(readFile(KeptPagePath(QUrl(url("/tower.html")))), old);
    }
}

// A damaged copy is no copy: offline the notice shows and the status bar says why; the next time
// the page is shown online it is kept afresh.
void TestOffline::damagedCopyIsReportedAndKeptAfresh()
{
    // A truncated MHTML header, which cannot be parsed as a copy.
    writeFile(KeptPagePath(QUrl(url("/tower.html"))), "From: <Saved by Blink>\r\nSubject: The To");
    OnlineState = 0;
    homeView().show();
    mainWindow().picLeft->DisplayKeyword("The Tower");
    // Checked with no wait: the damaged copy is rejected synchronously while the keyword is shown.
    QVERIFY(homeView().WB->isHidden());
    QVERIFY(homeView().lblCaption->isVisible());
    QVERIFY(statusText().contains(KeptPagePath(QUrl(url("/tower.html")))));
    QVERIFY(statusText().contains("cannot be read (damaged)"));

    OnlineState = 1;
    mainWindow().picLeft->DisplayKeyword("The Tower");
    // Back online, the same keyword writes a good copy over the damaged one.
    QTRY_VERIFY_WITH_TIMEOUT(keptCopyOf(url("/tower.html")), PageTimeout);
}

void TestOffline::fullDiskKeepsTheOldCopyAndSaysSo()
{
    const SmallDisk disk;
    SKIP_UNLESS_MOUNTED(disk);
    // Points the kept folders at the small disk for this test's scope.
    const FakeKeptListsFolder folder(disk.path());
    const QByteArray old =
        mhtml::page(url("/tower.html").toUtf8(), "The Tower", "Tue, 01 Dec 2020 09:00:00 +0000", "<p>Old</p>");
    writeFile(KeptPagePath(QUrl(url("/tower.html"))), old);
    // Staging is prepared before the disk is filled, so only writing the new copy runs out of
    // space.
    QVERIFY(PrepareStaging());
    QVERIFY(disk.fill());
    homeView().show();
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QTRY_VERIFY_WITH_TIMEOUT(statusText().contains("The page " + url("/tower.html") + " was not kept"), PageTimeout);
    // The failed write leaves the old copy byte for byte as it was.
    QCOMPARE(readFile(KeptPagePath(QUrl(url("/tower.html")))), old);
}

void TestOffline::keepDefinitionsOfflineFetchesEveryPageNotKept()
{
    // With Tower already kept, the run should fetch only Strength, The Star and The Moon.
    writeFile(KeptPagePath(QUrl(url("/tower.html"))),
              mhtml::page(url("/tower.html").toUtf8(), "The Tower", "Tue, 01 Dec 2026 09:00:00 +0000", "<p>Kept</p>"));
    QSignalSpy kept(&PageKeeper::instance(), &PageKeeper::pageKept);
    mainWindow().mnuKeepOffline->trigger();
    QVERIFY(forms::loaded<frmKeepOffline>());
    frmKeepOffline& window = forms::form<frmKeepOffline>();
    QVERIFY(window.isVisible());
    // Three pages are left to fetch, so the bar's maximum is 3.
    QCOMPARE(window.PB->maximum(), 3);
    // The Moon is not served, so two of the three are kept.
    QTRY_COMPARE_WITH_TIMEOUT(window.lblCount->text(),
                              "Kept 2 of 3 definitions. 1 could not be fetched; they are tried again next time.",
                              PageTimeout);
    // Once the run is done, the Cancel button turns into Close.
    QCOMPARE(window.cmdCancel->text(), "Close");
    // Three copies in total: Tower plus the two fetched now.
    QVERIFY(window.lblStore->text().startsWith("3 definitions kept in " + KeptPagesFolder() + ", "));
    QStringList keywords;
    // The second argument of each pageKept signal is the keyword; the list is sorted because
    // fetches may finish in any order.
    for (const QList<QVariant>& signal : kept)
        keywords << signal[1].toString();
    keywords.sort();
    QCOMPARE(keywords, QStringList({"Strength", "The Star"}));
    QVERIFY(keptCopyOf(url("/strength.html")));
    QVERIFY(keptCopyOf(url("/star.html")));
    QCOMPARE(m_site.requestsTo("/tower.html").size(), 0);

    // The page that failed is tried again, and it alone.
    window.cmdCancel->click();
    QTRY_VERIFY(!forms::loaded<frmKeepOffline>());
    m_site.clearRequests();
    // The second run counts only The Moon, the one page not yet kept.
    OpenKeepOffline();
    QCOMPARE(forms::form<frmKeepOffline>().PB->maximum(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(forms::form<frmKeepOffline>().lblCount->text(),
                              "Kept 0 of 1 definitions. 1 could not be fetched; they are tried again next time.",
                              PageTimeout);
    QCOMPARE(m_site.requestsTo("/moon.html").size(), 1);
    QCOMPARE(m_site.requestsTo("/strength.html").size(), 0);
}

// Cancel stops the pages under way; the pages kept stay, and the next time fetches only the rest.
void TestOffline::cancelLosesNothingKept()
{
    // Only two keywords, so one page hangs while the other finishes.
    m_dir->writeDictionary({{"Slow", url("/slow.html"), {}}, {"Strength", url("/strength.html"), {}}});
    OpenKeepOffline();
    frmKeepOffline& window = forms::form<frmKeepOffline>();
    // Both pages are fetched at once, so both names show together.
    QCOMPARE(window.lblKeyword->text(), "Fetching Slow, Strength");
    // Strength is done; only Slow is still under way.
    QTRY_COMPARE_WITH_TIMEOUT(window.lblCount->text(), "1 of 2", PageTimeout);
    QCOMPARE(window.lblKeyword->text(), "Fetching Slow");
    // Escape closes the window the same way Cancel does.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!forms::loaded<frmKeepOffline>());
    // The server sees the hanging request dropped, so cancelling stops the fetch and not just the
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(m_site.abandoned().contains("/slow.html"), PageTimeout);
    QVERIFY(keptCopyOf(url("/strength.html")));
    QCOMPARE(MeasureKeptPages().pages, 1);

    // The next run has only Slow to fetch; the copy of Strength kept before the cancel still
    // counts.
    OpenKeepOffline();
    QCOMPARE(forms::form<frmKeepOffline>().PB->maximum(), 1);
    QCOMPARE(forms::form<frmKeepOffline>().lblKeyword->text(), "Fetching Slow");
    forms::form<frmKeepOffline>().cmdCancel->click();
    QTRY_VERIFY(!forms::loaded<frmKeepOffline>());
}

void TestOffline::slowPageTimesOut()
{
    // A single hanging page with a 300 ms limit, far below PageTimeout, so finishing proves the
    // fetch timed out.
    DefinitionFetcher fetcher(WebBrowser::SharedProfile(), {{"Slow", QUrl(url("/slow.html"))}},
                              std::chrono::milliseconds(300));
    QSignalSpy finished(&fetcher, &DefinitionFetcher::finished);
    fetcher.Start();
    QVERIFY(finished.wait(PageTimeout));
    // The timeout counts as a failure, and no copy is written.
    QCOMPARE(fetcher.failed(), 1);
    QCOMPARE(fetcher.kept(), 0);
    QVERIFY(!keptCopyOf(url("/slow.html")));
}

CARDIVEX_WEB_TEST_MAIN(TestOffline)
#include "test_offline.moc"
