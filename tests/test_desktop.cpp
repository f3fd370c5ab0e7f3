// The main window on a display with a window manager, driven by real key events (tests/support/
// on_desktop.sh runs this program there).

#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/platform/connectivity.h"
#include "core/platform/twips.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/contrast.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/FindBar.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RealKeys.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>

namespace {

// Milliseconds, as the QTRY_*_WITH_TIMEOUT macros take them: twenty seconds for a page load or for
// the effect of a key to arrive.
constexpr int PageTimeout = 20000;
// The central widget's designed size in twips; opensMaximisedWithFocusInKeywordBox turns both
// numbers into pixels with twips::toPixels before it compares them with the restored window.
constexpr int DesignedClientWidth = 9900;
constexpr int DesignedClientHeight = 7080;
// %1 becomes the page's own path, so the title names the page. The body holds "tarot" three times,
// which is where the find rows get their "1 of 3", "2 of 3" and "3 of 3".
const QString PageText = QStringLiteral("<html><head><title>%1</title></head><body>tarot, tarot, tarot</body></html>");
// A page that shows the last key it heard in its title.
const QByteArray KeysPage = "<html><head><title>keys</title><script>document.addEventListener('keydown', "
                            "function (e) { document.title = e.key; });</script></head><body>keys</body></html>";
// Exactly two links, so three Tabs from the page pass both and the third leaves the page. The Tab
// and Shift+Tab rows count on that number.
const QByteArray LinksPage =
    "<html><head><title>links</title></head><body><a href=\"/a\">one</a> <a href=\"/b\">two</a></body></html>";

// Where keys() puts the keyboard before a row's keys are pressed: the keyword box, or the home
// page's browser.
enum class Focus { Box, Page };

// The main window, its keyword panel (picLeft) and the home form's browser (WB); the tests reach
// every control through these three.
MDI& mainWindow() { return forms::form<MDI>(); }
KeywordPanel& panel() { return *mainWindow().picLeft; }
WebBrowser& homePane() { return *forms::form<frmMain>().WB; }

// Where the keyboard is, in the user's words.
QString focusPlace()
{
    // The checks run in a set order. The box comes first so that it can report its selection.
    // Buttons and labels are named next, then the home pane's find box, and only then anything
    // else inside the home pane, which counts as "page". The results window is checked last, and
    // anything left over is named by its class.
    const QWidget* focused = QApplication::focusWidget();
    const QLineEdit* box = panel().txtKey;
    // An empty box has selectedText() equal to text(), since both are empty, but hasSelectedText()
    // is false, so it still reads "box". Both conditions are needed for "box, text selected".
    if (focused == box)
        return box->selectedText() == box->text() && box->hasSelectedText() ? "box, text selected" : "box";
    // A button with an object name is reported by that name, as the toolbar's "Back" is. The
    // option buttons have no name, so they report their text, which the "mode" and option rows
    // expect.
    if (const auto* button = qobject_cast<const QAbstractButton*>(focused))
        return button->objectName().isEmpty() ? button->text() : button->objectName();
    // The link labels take the keyboard and are named by their text; the Tab row expects the forum
    // label's words.
    if (const auto* link = qobject_cast<const QLabel*>(focused))
        return link->text();
    // The find bar is a child of the home pane, so it must be tested before the isAncestorOf check
    // below. Otherwise it would read as "page".
    if (focused == homePane().findChild<FindBar*>()->txtFind)
        return "find bar";
    if (homePane().isAncestorOf(focused))
        return "page";
    // The search results window is only looked at once it has been loaded. Its find bar says
    // whether it is visible, so a row can tell when keys went to a hidden bar.
    if (forms::loaded<frmBrowser>()) {
        const WebBrowser* results = forms::form<frmBrowser>().brwWebBrowser;
        // Reached only after the home pane's find box has been ruled out, so any focused widget
        // whose parent is a FindBar is taken to be the results window's.
        if (focused && focused->parentWidget() && qobject_cast<const FindBar*>(focused->parentWidget()))
            return focused->isVisible() ? "search window's find bar" : "hidden find bar";
        if (results->isAncestorOf(focused))
            return "search results";
    }
    // Nothing focused reads "nowhere"; any other widget reads as its class name, which shows up in
    // a failed comparison.
    return focused ? focused->metaObject()->className() : "nowhere";
}

} // namespace

// This lets QTest::addColumn<Focus> and QFETCH(Focus, ...) carry the enum through the data table.
Q_DECLARE_METATYPE(Focus)

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void panelFitsFrameAtFirstShow();
    void opensMaximisedWithFocusInKeywordBox();
    void keys_data();
    void keys();
    void linksAnswerTheKeyboard_data();
    void linksAnswerTheKeyboard();
    void focusIsShown_data();
    void focusIsShown();
    void findHighlightsCloseWithTheBar();

private:
    // This turns a word from the "observe" column into the text the user would read there. An
    // unknown word gives a message that never equals an expected value.
    QString observe(const QString& what) const;
    // Navigates the home pane and returns once the browser has reported DocumentComplete.
    void loadAndWait(const QString& path);

    // The maker serves the test pages and records each request, including the ones it abandoned.
    // The dir holds the dictionary that start-up reads.
    OnlineProgram m_program;
    // This captures what the program asks the desktop to open. keys() replaces it for each row, so
    // "opened" shows only that row's requests.
    std::unique_ptr<FakeShell> m_shell;
};

void TestDesktop::initTestCase()
{
    // Real key events need a display with a window manager, so the whole test stops at once on any
    // Qt platform other than xcb.
    QCOMPARE(QGuiApplication::platformName(), "xcb");
    // Each of these paths serves PageText with its own path as the title.
    for (const char* path : {"/", "/a", "/b", "/tower", "/strength"})
        m_program.maker.setPage(path, PageText.arg(path).toUtf8());
    // The /slow page never answers, which gives the Esc row a load in progress to stop.
    m_program.maker.setHanging("/slow");
    m_program.maker.setPage("/keys", KeysPage);
    m_program.maker.setPage("/links", LinksPage);
    // The Tower is row 0 and Strength is row 1. The list rows depend on this order: Tab reaches
    // The Tower first, and Down moves to Strength.
    std::vector<DictionaryRow> rows = rowsWithKeys({"The Tower", "Strength"});
    rows[0].Link = m_program.maker.url("/tower");
    rows[1].Link = m_program.maker.url("/strength");
    m_program.dir.writeDictionary(rows);
}

void TestDesktop::cleanupTestCase() { unloadEveryForm(); }

void TestDesktop::loadAndWait(const QString& path)
{
    // The spy is set up before Navigate, so a DocumentComplete emitted while Navigate is still
    // running is not missed.
    QSignalSpy completed(&homePane(), &WebBrowser::DocumentComplete);
    homePane().Navigate(m_program.maker.url(path));
    QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), PageTimeout);
}

// The window manager frames the window after it was first sized; the list still ends where the
// resize rule puts it for the framed window.
void TestDesktop::panelFitsFrameAtFirstShow()
{
    MDI& mdi = mainWindow();
    mdi.show();
    // The frame is there only once the frame height exceeds the client height. The fitted height
    // below means nothing before that.
    QTRY_VERIFY(mdi.frameGeometry().height() > mdi.height());
    // The window frame's height in twips, less 4850 twips, turned back into pixels. It is worked
    // out again on each retry, because the frame may still be changing.
    const auto fittedHeight = [&mdi] {
        return twips::toPixels(twips::fromPixels(mdi.frameGeometry().height()) - 4850);
    };
    // QTRY_COMPARE evaluates both sides again on every try, so the list and the frame may settle
    // in either order.
    QTRY_COMPARE(panel().lstKeys->height(), fittedHeight());
    // geometry().bottom() is the list's last pixel row, so "+1" places the Display button directly
    // under it with no gap and no overlap.
    QCOMPARE(panel().cmdDisplay->y(), panel().lstKeys->geometry().bottom() + 1);
    mdi.hide(); // the start that follows shows it again, as the program does
}

void TestDesktop::opensMaximisedWithFocusInKeywordBox()
{
    // The program's own start-up shows and maximises the window that the last test hid.
    RunStartup();
    MDI& mdi = mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    QTRY_VERIFY(mdi.isMaximized());
    // The box holds the focus but has nothing selected, since an empty start-up box reads "box".
    QTRY_COMPARE(focusPlace(), "box");
    // The advertising lines end inside the window, not cut at its edge.
    for (const QLabel* line : {mdi.Label9, mdi.Label10})
        QTRY_VERIFY(line->mapTo(mdi.TB, QPoint(line->width(), 0)).x() <= mdi.TB->width());

    // Restoring the window shows the designed client size, centred on the screen's available area
    // to within 40 pixels, measured as Manhattan length.
    mdi.showNormal();
    const QSize designed(twips::toPixels(DesignedClientWidth), twips::toPixels(DesignedClientHeight));
    QTRY_COMPARE(mdi.centralWidget()->size(), designed);
    const QPoint screenCentre = mdi.screen()->availableGeometry().center();
    QVERIFY2((mdi.frameGeometry().center() - screenCentre).manhattanLength() < 40, "not centred");
    // The window is maximised again, so the tests that follow find it the way start-up leaves it.
    mdi.showMaximized();
    QTRY_VERIFY(mdi.isMaximized());
}

void TestDesktop::keys_data()
{
    QTest::addColumn<QString>("typed");   // the keyword box's text
    QTest::addColumn<QString>("start");   // the page in view, after the home page, /a and /b
    QTest::addColumn<Focus>("focus");     // where the keyboard is when the keys come
    QTest::addColumn<QString>("keys");    // xdotool's names
    QTest::addColumn<QString>("observe"); // what the user looks at afterwards
    QTest::addColumn<QString>("expected");

    QTest::newRow("Alt+Left goes back") << ""
                                        << "/b" << Focus::Box << "alt+Left"
                                        << "page"
                                        << "/a";
    QTest::newRow("Alt+Right goes forward") << ""
                                            << "/b" << Focus::Page << "alt+Left alt+Right"
                                            << "page"
                                            << "/b";
    // "loads of /b" counts requests to /b made after keys() cleared them, so one reload shows "1".
    QTest::newRow("F5 reloads") << ""
                                << "/b" << Focus::Page << "F5"
                                << "loads of /b"
                                << "1";
    QTest::newRow("Ctrl+R reloads") << ""
                                    << "/b" << Focus::Box << "ctrl+r"
                                    << "loads of /b"
                                    << "1";
    // The expected value is the path of the abandoned request, which proves the /slow load was
    // stopped rather than still pending.
    QTest::newRow("Esc stops") << ""
                               << "/slow" << Focus::Box << "Escape"
                               << "stopped"
                               << "/slow";
    QTest::newRow("Alt+Home opens the home page") << ""
                                                  << "/b" << Focus::Page << "alt+Home"
                                                  << "page"
                                                  << "/";
    QTest::newRow("Ctrl+L selects the box") << "tower"
                                            << "/b" << Focus::Page << "ctrl+l"
                                            << "focus"
                                            << "box, text selected";
    // The three "tarot" words in PageText give "1 of 3" once the word is typed.
    QTest::newRow("Ctrl+F finds as typed") << ""
                                           << "/b" << Focus::Page << "ctrl+f t a r o t"
                                           << "matches"
                                           << "1 of 3";
    QTest::newRow("Enter finds the next") << ""
                                          << "/b" << Focus::Page << "ctrl+f t a r o t Return"
                                          << "matches"
                                          << "2 of 3";
    // Going back from the first match wraps round to the third.
    QTest::newRow("Shift+Enter finds the one before") << ""
                                                      << "/b" << Focus::Page << "ctrl+f t a r o t shift+Return"
                                                      << "matches"
                                                      << "3 of 3";
    QTest::newRow("Esc closes the find bar") << ""
                                             << "/b" << Focus::Box << "ctrl+f Escape"
                                             << "focus"
                                             << "page";
    // Zoom moves in steps of 0.1 from 1, and observe prints the factor with QString::number: 1.1
    // reads "1.1" and 1.0 reads "1".
    QTest::newRow("Ctrl+= zooms in") << ""
                                     << "/b" << Focus::Box << "ctrl+equal"
                                     << "zoom"
                                     << "1.1";
    QTest::newRow("Ctrl+- zooms out") << ""
                                      << "/b" << Focus::Page << "ctrl+minus"
                                      << "zoom"
                                      << "0.9";
    // Two steps in and then Ctrl+0 gives 1, not 1.2, so the reset does not depend on the starting
    // zoom.
    QTest::newRow("Ctrl+0 resets the zoom") << ""
                                            << "/b" << Focus::Page << "ctrl+equal ctrl+equal ctrl+0"
                                            << "zoom"
                                            << "1";
    QTest::newRow("F6 leaves the panel for the page") << ""
                                                      << "/b" << Focus::Box << "F6"
                                                      << "focus"
                                                      << "page";
    // F6 from the page returns to the box and selects what was typed in it, "tower".
    QTest::newRow("F6 leaves the page for the panel") << "tower"
                                                      << "/b" << Focus::Page << "F6"
                                                      << "focus"
                                                      << "box, text selected";
    QTest::newRow("Alt+D presses Display from the box") << "the tower"
                                                        << "/b" << Focus::Box << "alt+d"
                                                        << "page"
                                                        << "/tower";
    QTest::newRow("Alt+D presses Display from the page") << "the tower"
                                                         << "/b" << Focus::Page << "alt+d"
                                                         << "page"
                                                         << "/tower";
    // When nothing is loading, Esc goes on to the page's script, and KeysPage writes e.key,
    // "Escape", into the title.
    QTest::newRow("Esc reaches a page that is not loading") << ""
                                                            << "/keys" << Focus::Page << "Escape"
                                                            << "title"
                                                            << "Escape";
    // Two Tabs cross LinksPage's two links; the third leaves the page for the next control, which
    // focusPlace names by its label text.
    QTest::newRow("Tab past the page's last link leaves it") << ""
                                                             << "/links" << Focus::Page << "Tab Tab Tab"
                                                             << "focus"
                                                             << "Join our tarot forum - visit our web site";
    QTest::newRow("Shift+Tab past the page's first link leaves it")
        << ""
        << "/links" << Focus::Page << "shift+Tab shift+Tab shift+Tab"
        << "focus"
        << "Search";
    // "mode" reads the checked option's text and then the focus place. Alt+1 from the page also
    // puts the keyboard in the box.
    QTest::newRow("Alt+1 chooses the wildcard search") << ""
                                                       << "/b" << Focus::Page << "alt+1"
                                                       << "mode"
                                                       << "Use WildCard (*), box";
    QTest::newRow("Alt+3 chooses the web search") << ""
                                                  << "/b" << Focus::Box << "alt+3"
                                                  << "mode"
                                                  << "Google Search, box";
    // Alt+3 followed by Alt+2 shows that the exact search can be chosen again after another
    // option.
    QTest::newRow("Alt+2 chooses the exact search") << ""
                                                    << "/b" << Focus::Box << "alt+3 alt+2"
                                                    << "mode"
                                                    << "Exact Search, box";
    // The list's first row is The Tower; the box's text must not win over the row in view.
    QTest::newRow("Enter on the row Tab reached, box empty") << ""
                                                             << "/b" << Focus::Box << "Tab Tab Return"
                                                             << "page"
                                                             << "/tower";
    // Tab Tab reaches the list's first row, The Tower. The typed "strength" must lose to the row
    // in view.
    QTest::newRow("Enter on the row Tab reached, box typed") << "strength"
                                                             << "/b" << Focus::Box << "Tab Tab Return"
                                                             << "page"
                                                             << "/tower";
    QTest::newRow("Alt+D on the row Tab reached") << "strength"
                                                  << "/b" << Focus::Box << "Tab Tab alt+d"
                                                  << "page"
                                                  << "/tower";
    // Down moves the current row from The Tower to Strength before Enter.
    QTest::newRow("Enter on the row Down reached") << "the tower"
                                                   << "/b" << Focus::Box << "Tab Tab Down Return"
                                                   << "page"
                                                   << "/strength";
    // A misspelt keyword: Return searches, then three Tabs reach the list, and Enter there shows
    // The Tower.
    QTest::newRow("Enter on a keyword the list offers") << "the towr"
                                                        << "/b" << Focus::Box << "Return Tab Tab Tab Return"
                                                        << "page"
                                                        << "/tower";
    // The keyword is displayed first, so Ctrl+D has a shown keyword to mark.
    QTest::newRow("Ctrl+D marks the keyword shown") << "the tower"
                                                    << "/b" << Focus::Box << "alt+d ctrl+d"
                                                    << "favourites"
                                                    << "The Tower";
    // "zzqq" matches no keyword. F10 and then Left reach Donate, and the expected value is the
    // address the fake shell was asked to open.
    QTest::newRow("F10, Left to Donate, Enter donates") << "zzqq"
                                                        << "/b" << Focus::Box << "F10 Left Return"
                                                        << "opened" << m_program.maker.url("/donate.html");
    // The results window comes in front with its find bar hidden; the keys stay where they were.
    QTest::newRow("a web search leaves the focus in sight") << "tower"
                                                            << "/b" << Focus::Box << "alt+3 Return"
                                                            << "focus"
                                                            << "box";
    // Shift+Tab from the box lands on the option that Alt+1 checked, not on the first option in
    // the group.
    QTest::newRow("Shift+Tab into the options lands on the chosen one") << ""
                                                                        << "/b" << Focus::Box << "alt+1 shift+Tab"
                                                                        << "focus"
                                                                        << "Use WildCard (*)";
    QTest::newRow("Tab into the options lands on the chosen one")
        << ""
        << "/b" << Focus::Box << "alt+2 shift+Tab shift+Tab Tab"
        << "focus"
        << "Exact Search";
    QTest::newRow("Tab leaves the options from the chosen one") << ""
                                                                << "/b" << Focus::Box << "alt+1 shift+Tab Tab"
                                                                << "focus"
                                                                << "box";
    // Down checks the next option and moves the focus onto it, so its text appears twice: once as
    // the checked button and once as the focus place.
    QTest::newRow("Down moves to the next option and chooses it") << ""
                                                                  << "/b" << Focus::Box << "alt+2 shift+Tab Down"
                                                                  << "mode"
                                                                  << "Google Search, Google Search";
    // The exact search for "the" matches only The Tower, so the status bar counts one.
    QTest::newRow("an Enter search says how many it found") << "the"
                                                            << "/b" << Focus::Box << "Return"
                                                            << "status"
                                                            << "1 keyword found";
    QTest::newRow("Display says the page it shows") << "the tower"
                                                    << "/b" << Focus::Box << "alt+d"
                                                    << "status"
                                                    << "/tower";
    QTest::newRow("zoom says the zoom") << ""
                                        << "/b" << Focus::Page << "ctrl+equal"
                                        << "status"
                                        << "Zoom 110%";
    QTest::newRow("the find bar says where the match stands") << ""
                                                              << "/b" << Focus::Page << "ctrl+f t a r o t Return"
                                                              << "status"
                                                              << "2 of 3";
    // Return, Tab Tab and Return display Strength; Ctrl+D then reports in the status bar.
    QTest::newRow("Ctrl+D says the keyword was marked") << "strength"
                                                        << "/b" << Focus::Box << "Return Tab Tab Return ctrl+d"
                                                        << "status"
                                                        << "Added to Favourites";
    // The Tower is displayed, then Ctrl+L and BackSpace empty the box; Alt+O opens the history and
    // Return puts the keyword back in the box.
    QTest::newRow("Alt+O opens the history") << "the tower"
                                             << "/b" << Focus::Box << "alt+d ctrl+l BackSpace alt+o Return"
                                             << "box text"
                                             << "The Tower";
}

QString TestDesktop::observe(const QString& what) const
{
    // Only the path is compared, so the rows do not depend on the server's address or port.
    if (what == "page")
        return QUrl(homePane().LocationURL()).path();
    if (what == "loads of /b")
        return QString::number(m_program.maker.requestsTo("/b").size());
    // The paths of requests the server saw abandoned, joined by spaces.
    if (what == "stopped")
        return m_program.maker.abandoned().join(' ');
    if (what == "focus")
        return focusPlace();
    if (what == "matches")
        return homePane().findChild<FindBar*>()->lblMatches->text();
    // QString::number writes 1.1 as "1.1" and 1.0 as "1", which is the form the zoom rows expect.
    if (what == "zoom")
        return QString::number(homePane().ZoomFactor());
    if (what == "title")
        return homePane().LocationName();
    if (what == "mode") {
        // The options share one button group, reached through optExact. Its checked button is the
        // mode in force.
        const QAbstractButton* chosen = panel().optExact->group()->checkedButton();
        return chosen->text() + ", " + focusPlace();
    }
    if (what == "favourites")
        return mainWindow().History->favourites().keywords().join(", ");
    if (what == "box text")
        return panel().txtKey->text();
    if (what == "opened")
        return m_shell->opened().join(' ');
    // A window without a status bar reads as empty, which no status row expects.
    if (what == "status") {
        const auto* status = mainWindow().findChild<const QStatusBar*>();
        return status ? status->currentMessage() : QString();
    }
    return "nothing called " + what;
}

void TestDesktop::keys()
{
    QFETCH(QString, typed);
    QFETCH(QString, start);
    QFETCH(Focus, focus);
    QFETCH(QString, keys);
    m_shell.reset(); // a guard restores what it replaced: the earlier one goes first
    m_shell = std::make_unique<FakeShell>();
    // Start-up runs only for the first row; later rows reuse the window and reset what they need
    // below.
    if (!forms::loaded<MDI>())
        RunStartup();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
    // Earlier rows may have left the find bar open or the zoom changed. Both are put back so that
    // each row starts the same way.
    homePane().findChild<FindBar*>()->dismiss();
    homePane().ResetZoom();
    // /, then /a, then /b builds the history: from /b, Alt+Left gives /a and Alt+Home gives /.
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/b")})
        loadAndWait(path);
    // Cleared after the three loads, so "loads of /b" counts only what the row's keys cause.
    m_program.maker.clearRequests();
    // /slow never finishes, so waiting for DocumentComplete would time out. The test waits for the
    // server to see the request instead.
    if (start == "/slow") {
        homePane().Navigate(m_program.maker.url(start));
        QTRY_VERIFY_WITH_TIMEOUT(!m_program.maker.requestsTo(start).isEmpty(), PageTimeout);
    } else if (start != "/b") {
        loadAndWait(start);
    }
    // Every row starts in the exact search with no current list row, so the box's text decides
    // unless the keys move into the list.
    panel().optExact->setChecked(true);
    panel().txtKey->setText(typed);
    panel().lstKeys->setCurrentIndex(QModelIndex());
    panel().lstKeys->clearSelection();
    if (focus == Focus::Box)
        panel().txtKey->setFocus();
    else
        homePane().setFocus();
    // The keys must arrive exactly where the row says, or every later check would measure the
    // wrong start.
    QTRY_COMPARE(focusPlace(), focus == Focus::Box ? QStringLiteral("box") : QStringLiteral("page"));

    press(keys);

    QFETCH(QString, observe);
    QFETCH(QString, expected);
    // Effects such as page loads arrive late, so the comparison is retried. "this->" is needed
    // because the fetched local named observe hides the member function.
    QTRY_COMPARE_WITH_TIMEOUT(this->observe(observe), expected, PageTimeout);
}

void TestDesktop::linksAnswerTheKeyboard_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");
    // The forum and product links open the server's address itself; the co-brand link opens a page
    // on it.
    QTest::newRow("forum link, Enter") << "Label61"
                                       << "Return" << m_program.maker.address();
    QTest::newRow("product link, Space") << "Label4"
                                         << "space" << m_program.maker.address();
    QTest::newRow("co-brand link, Enter") << "Label3"
                                          << "Return" << m_program.maker.url("/co-brand.html");
}

// The link labels are reached with Tab, show where the keyboard is, and open their page from it.
void TestDesktop::linksAnswerTheKeyboard()
{
    QFETCH(QString, link);
    QFETCH(QString, key);
    if (!forms::loaded<MDI>())
        RunStartup();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
    MDI& mdi = mainWindow();
    // Any name other than Label61 or Label4 selects Label3.
    QLabel* label = link == "Label61" ? mdi.Label61 : link == "Label4" ? mdi.Label4 : mdi.Label3;
    // Without the TabFocus bit, Tab would never reach the label.
    QVERIFY(label->focusPolicy() & Qt::TabFocus);
    // Grabbed before the focus arrives, so that a changed image shows something was drawn for the
    // focus.
    const QImage unfocused = label->grab().toImage();
    label->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(label->hasFocus());
    QVERIFY2(label->grab().toImage() != unfocused, "no focus frame");

    // Made after the focus is in place; the key's request is what this shell records and what
    // QTEST compares with the "page" column.
    FakeShell shell;
    press(key);
    QTEST(shell.opened().join(' '), "page");
}

namespace {

// The control's outline and its surroundings (a few pixels either side of its edge) that the focus
// changed by at least 3:1: a focus indicator stands out from what was there.
int changedStrongly(const QImage& before, const QImage& after, const QRect& control)
{
    // The pixels counted form a ring Reach pixels either side of the control's edge. For a 100×20
    // control, "around" is 108×28 (3024 pixels) and "inside" is 92×12 (1104 pixels), which leaves
    // 1920 pixels that can count.
    constexpr int Reach = 4;
    // Clipped to the image, so a control at the window's edge has its ring cut short there rather
    // than read out of range.
    const QRect around = control.adjusted(-Reach, -Reach, Reach, Reach).intersected(after.rect());
    const QRect inside = control.adjusted(Reach, Reach, -Reach, -Reach);
    int changed = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            // A pixel counts only when its before and after colours reach contrast::ForShapes, the
            // 3:1 ratio the comment above asks for.
            if (!inside.contains(x, y) && contrast::ratio(before.pixelColor(x, y), after.pixelColor(x, y)) >= contrast::ForShapes)
                ++changed;
        }
    }
    return changed;
}

} // namespace

void TestDesktop::focusIsShown_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys"); // from the keyword box; none: the control takes the focus as Tab gives it

    // Tab Tab from the box reaches the list, whose first row focusIsShown makes current
    // beforehand.
    QTest::newRow("the keyword list with a row already selected") << "list"
                                                                  << "Tab Tab";
    QTest::newRow("the page after F6") << "page"
                                       << "F6";
    // Loading the home page after F6 must not lose the drawn focus on the page.
    QTest::newRow("the page after Alt+Home") << "page"
                                             << "F6 alt+Home";
    // An empty keys column gives the focus with setFocus(Qt::TabFocusReason), as Tab would give
    // it.
    QTest::newRow("a link label") << "Label61"
                                  << "";
    QTest::newRow("a toolbar button") << "Back"
                                      << "";
}

// Every control the keyboard reaches shows it: an indicator round it at least as long as its
// outline, 3:1 against what was there before.
void TestDesktop::focusIsShown()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);
    if (!forms::loaded<MDI>())
        RunStartup();
    MDI& mdi = mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    // /b is loaded so the page has settled content to draw before the "before" image is grabbed.
    loadAndWait("/b");
    panel().txtKey->setText("the tower");
    // Row 0 is made current, so the list row has a row already selected, as its name says.
    panel().lstKeys->setCurrentIndex(panel().lstKeys->model()->index(0, 0));
    panel().txtKey->setFocus();
    QTRY_COMPARE(focusPlace(), QStringLiteral("box"));
    // "Back" is looked up by object name among the toolbar's children; any other name means the
    // forum link label.
    QWidget* focused = control == "list"   ? panel().lstKeys
                       : control == "page" ? static_cast<QWidget*>(&homePane())
                       : control == "Back" ? mdi.TB->findChild<QWidget*>("Back")
                                           : mdi.Label61;
    // The whole window is grabbed, so the control's rectangle is mapped into the window's
    // coordinates.
    const QRect place(focused->mapTo(&mdi, QPoint(0, 0)), focused->size());
    const QImage before = mdi.grab().toImage();

    if (keys.isEmpty())
        focused->setFocus(Qt::TabFocusReason);
    else
        press(keys);

    // The page passes its focus on to a child view, so either the widget itself or one of its
    // descendants may hold it.
    QTRY_VERIFY(focused == QApplication::focusWidget() || focused->isAncestorOf(QApplication::focusWidget()));
    // The control's perimeter: a 200×100 control must change at least 600 ring pixels by 3:1.
    const int outline = 2 * (place.width() + place.height());
    QTRY_VERIFY2(
        changedStrongly(before, mdi.grab().toImage(), place) >= outline,
        qPrintable(
            QStringLiteral("%1 of %2 pixels").arg(changedStrongly(before, mdi.grab().toImage(), place)).arg(outline)));
}

namespace {

// The pixels of `page` that are coloured where `plain` had something else: the marks of matches
// (yellow and orange) or of a selection (the highlight), never the black text's grey edges.
int markedPixels(const QImage& plain, const QImage& page)
{
    // hsvSaturation runs from 0 to 255. Grey, white and black pixels stay near 0, so the
    // anti-aliased edges of text never count.
    constexpr int Coloured = 100; // saturation, 0 to 255
    // A grab of a different size cannot be compared pixel by pixel, so every pixel counts as
    // marked and the view cannot pass as unmarked.
    if (plain.size() != page.size())
        return page.width() * page.height();
    int marked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor now = page.pixelColor(x, y);
            if (now != plain.pixelColor(x, y) && now.hsvSaturation() > Coloured)
                ++marked;
        }
    }
    return marked;
}

} // namespace

// The matches the find bar marked on the page are unmarked when it closes.
void TestDesktop::findHighlightsCloseWithTheBar()
{
    if (!forms::loaded<MDI>())
        RunStartup();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
    loadAndWait("/b");
    homePane().setFocus();
    QTRY_COMPARE(focusPlace(), QStringLiteral("page"));
    // The focus proxy is the view that draws the page, so its grabs show the marks.
    QWidget* view = homePane().focusProxy();
    // The page as drawn once it has settled: two grabs running alike.
    QImage unmarked;
    // Each try stores a new grab and compares it with the one before, and the wait ends when two
    // in a row match. That image is the page with nothing marked.
    QTRY_VERIFY(std::exchange(unmarked, view->grab().toImage()) == unmarked);

    press("ctrl+f t a r o t");
    // At least one coloured pixel proves the find bar marked a match before it is closed.
    QTRY_VERIFY2(markedPixels(unmarked, view->grab().toImage()) > 0, "no match is marked");
    press("Escape");

    // After Escape, every coloured difference from the unmarked page must go.
    QTRY_COMPARE_WITH_TIMEOUT(markedPixels(unmarked, view->grab().toImage()), 0, PageTimeout);
}

CARDIVEX_WEB_TEST_MAIN(TestDesktop)
#include "test_desktop.moc"
