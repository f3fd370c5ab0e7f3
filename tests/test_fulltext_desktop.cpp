// The search inside the kept definitions as a desktop user meets it: real keys on a display with
// a window manager (tests/support/on_desktop.sh runs this program there).

#include "core/fulltext/SearchIndex.h"
#include "core/fulltext/SearchResultsPage.h"
#include "core/history/KeywordLists.h"
#include "gui/fulltext/SearchDefinitions.h"
#include "gui/fulltext/SearchDefinitionsDialog.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/FindBar.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RealKeys.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Milliseconds allowed for a served page to load and show in the browser pane.
constexpr int PageTimeout = 20000;

const QByteArray HermitPage = "<html><head><title>The Hermit</title></head><body><p>The ninth card.</p>"
                              "<p>An old man holds a lantern on a mountain.</p></body></html>";

MDI& mainWindow() { return forms::form<MDI>(); }
WebBrowser& homePane() { return *forms::form<frmMain>().WB; }

} // namespace

class TestFulltextDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void askingFieldTakesTheFocusAndEscCloses();
    void enterShowsResultsAndLinkFindsTheWords();

private:
    OnlineProgram m_program;
};

void TestFulltextDesktop::initTestCase()
{
    // Real key presses need the X11 platform plugin, so the test stops at once on any other
    // platform.
    QCOMPARE(QGuiApplication::platformName(), "xcb");
    m_program.maker.setPage("/", "<html><head><title>home</title></head><body>home</body></html>");
    m_program.maker.setPage("/hermit", HermitPage);
    // One dictionary row, whose link points at the hermit page on the local server.
    std::vector<DictionaryRow> rows = rowsWithKeys({"The Hermit"});
    rows[0].Link = m_program.maker.url("/hermit");
    m_program.dir.writeDictionary(rows);
    // The page as kept earlier, its text in the index.
    QVERIFY(SearchIndex(KeptListsFolder() + QStringLiteral("/search"))
                .AddPage({m_program.maker.url("/hermit"), "The Hermit", "The Hermit",
                          "The ninth card. An old man holds a lantern on a mountain."}));
    // Starts the program as a user would, and then waits until its main window holds the focus.
    RunStartup();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
}

void TestFulltextDesktop::cleanupTestCase() { unloadEveryForm(); }

void TestFulltextDesktop::askingFieldTakesTheFocusAndEscCloses()
{
    SearchDefinitionsDialog& field = *mainWindow().searchDefinitions->Field();
    press("ctrl+shift+f");
    QTRY_COMPARE(QApplication::focusWidget(), field.txtWords);
    // Esc only hides the asking field, so the same dialog object is reused by the next test.
    press("Escape");
    QTRY_VERIFY(!field.isVisible());
}

void TestFulltextDesktop::enterShowsResultsAndLinkFindsTheWords()
{
    SearchDefinitionsDialog& field = *mainWindow().searchDefinitions->Field();
    press("ctrl+shift+f");
    QTRY_COMPARE(QApplication::focusWidget(), field.txtWords);
    press("L a n t e r n s Return");
    // The results page is recognised by its title. "Lanterns" still finds the page whose text says
    // "lantern".
    QTRY_COMPARE_WITH_TIMEOUT(homePane().LocationName(), SearchResultsTitle("Lanterns"), PageTimeout);

    QVERIFY(!field.isVisible());

    // The page's one link, from the keyboard.
    press("Tab Return");
    QTRY_COMPARE_WITH_TIMEOUT(homePane().LocationURL(), m_program.maker.url("/hermit"), PageTimeout);
    const FindBar& findBar = *homePane().findChild<FindBar*>();
    // Opening a result fills the find bar with the word as the page writes it, and the bar counts
    // one match on that page.
    QTRY_COMPARE(findBar.txtFind->text(), "lantern");
    QTRY_COMPARE_WITH_TIMEOUT(findBar.lblMatches->text(), "1 of 1", PageTimeout);
}

CARDIVEX_WEB_TEST_MAIN(TestFulltextDesktop)
#include "test_fulltext_desktop.moc"
