/*
 * Tests the program's link and shutdown helpers. It checks opening site pages, probing whether the
 * machine is online, unloading every loaded form, and telling the user the address when no browser
 * can be started. FakeShell records the addresses opened, FakeSiteAddresses replaces the site base
 * within its scope, and FakeConnectivity swaps the online query for a counting lambda.
 * EnvironmentVariable overrides one variable for a test. CountedForm windows count their own
 * unloads through one static counter per template argument.
 */
#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/platform/connectivity.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/platform/shell.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <optional>

namespace {

// Windows that count their unloads; the first takes the third along in its own unload.
template <int N>
class CountedForm : public QWidget {
public:
    void Form_Unload()
    {
        // Counts this unload; for N == 1 it also unloads CountedForm<3> from inside its own
        // unload, so UnloadAllForms must not unload that form a second time.
        ++unloads;
        if constexpr (N == 1)
            forms::unload<CountedForm<3>>();
    }
    // An inline static gives one counter per N, shared by every instance of that N.
    static inline int unloads = 0;
};

} // namespace

class TestLinks : public QObject {
    Q_OBJECT

private slots:
    void homePageIsTheBareSiteAddress();
    void pagesFollowTheSiteAddress();
    void checkOnlineKeepsOnlyExactlyOne_data();
    void checkOnlineKeepsOnlyExactlyOne();
    void unloadAllFormsUnloadsEachOnceAndEnds();
    void withNoBrowserTheBoxHoldsTheAddress_data();
    void withNoBrowserTheBoxHoldsTheAddress();
};

void TestLinks::homePageIsTheBareSiteAddress()
{
    FakeShell shell;
    OpenHomePage();
    QCOMPARE(shell.opened().size(), 1);
    const QUrl home(shell.opened().first());
    QCOMPARE(home.scheme(), QStringLiteral("http"));
    QVERIFY(!home.host().isEmpty());
    // The home address is scheme and host only: its path is empty, with no trailing slash.
    QVERIFY2(home.path().isEmpty(), qPrintable(shell.opened().first()));
}

void TestLinks::pagesFollowTheSiteAddress()
{
    SiteAddresses local = siteAddresses();
    // Only the maker base is replaced; each page appends its own path to it, and the home page is
    // the base alone.
    local.maker = QStringLiteral("http://127.0.0.1:8080");
    FakeShell shell;
    {
        // The fake exists only inside these braces, so all five opens use the local base.
        FakeSiteAddresses sites(local);
        OpenDonatePage();
        OpenOnlineHelp();
        OpenCoBrandPage();
        OpenHomePage();
        OpenDownloadPage();
    }

    QCOMPARE(shell.opened(),
             QStringList({"http://127.0.0.1:8080/donate.html", "http://127.0.0.1:8080/cardivex/cardivex-help.html",
                          "http://127.0.0.1:8080/co-brand.html", "http://127.0.0.1:8080",
                          "http://127.0.0.1:8080/cardivex/download-cardivex.html"}));
}

void TestLinks::checkOnlineKeepsOnlyExactlyOne_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("online");
    QTest::newRow("connected") << 1 << 1;
    QTest::newRow("not connected") << 0 << 0;
    // Only an answer of exactly 1 sets OnlineState to 1; other nonzero answers such as 2 or -1
    // give 0.
    QTest::newRow("another nonzero answer") << 2 << 0;
    QTest::newRow("a negative answer") << -1 << 0;
}

void TestLinks::checkOnlineKeepsOnlyExactlyOne()
{
    QFETCH(int, answer);
    QFETCH(int, online);
    int asked = 0;
    FakeConnectivity connection([&] {
        ++asked;
        return answer;
    });
    // Starting from 7 shows that CheckOnline overwrote the state in every row, with the
    // connectivity query asked exactly once.
    OnlineState = 7;
    CheckOnline();

    QCOMPARE(OnlineState, online);
    QCOMPARE(asked, 1);
}

void TestLinks::unloadAllFormsUnloadsEachOnceAndEnds()
{
    forms::form<CountedForm<1>>().show();
    // This form is loaded but never shown, yet it still counts among the three loaded forms.
    forms::form<CountedForm<2>>();
    forms::form<CountedForm<3>>().show();
    QCOMPARE(forms::loadedForms().size(), 3);

    // UnloadAllForms must end the program with exit code 0 after each form was unloaded exactly
    // once.
    const int ended = runUntilProgramEnds(UnloadAllForms);

    QCOMPARE(ended, 0);
    QVERIFY(forms::loadedForms().isEmpty());
    QCOMPARE(CountedForm<1>::unloads, 1);
    QCOMPARE(CountedForm<2>::unloads, 1);
    QCOMPARE(CountedForm<3>::unloads, 1);
    // Processes the deferred deletions posted while unloading, so the unloaded widgets are gone
    // before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLinks::withNoBrowserTheBoxHoldsTheAddress_data()
{
    QTest::addColumn<bool>("realOpener");
    QTest::newRow("the opener finds none") << false;
    QTest::newRow("nothing to start on the PATH") << true;
}

void TestLinks::withNoBrowserTheBoxHoldsTheAddress()
{
    QFETCH(bool, realOpener);
    QTemporaryDir emptyFolder;
    // PATH points at an empty temporary folder and both browser variables are emptied, so in the
    // real-opener row nothing can be started.
    EnvironmentVariable path("PATH", emptyFolder.path().toUtf8());
    EnvironmentVariable browser("BROWSER", QByteArray());
    EnvironmentVariable defaultBrowser("DEFAULT_BROWSER", QByteArray());
    FakeMessageBoxes boxes;
    // The shell stays unset in the real-opener row, so the actual opener runs; in the other row
    // the fake reports no browser.
    std::optional<FakeShell> shell;
    if (!realOpener) {
        shell.emplace();
        shell->removeBrowser();
    }

    OpenOnlineHelp();

    // Exactly one box, whose prompt ends with the help address.
    QCOMPARE(boxes.prompts(), QStringList(shell::noBrowserMessage(OnlineHelpAddress())));
    QVERIFY(boxes.prompts().first().endsWith(OnlineHelpAddress()));
}

CARDIVEX_GUI_TEST_MAIN(TestLinks)
#include "test_links.moc"
