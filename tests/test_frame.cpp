/*
 * Tests for the main frame window: its menu bar and menus, where its docked panels sit, how its
 * labels look, how the keyword panel and the buttons follow a window resize, how a large
 * application font is handled, which links open which page, how closing ends the program, and how
 * size and maximised state carry over to the next start. Data-driven tests name a control by
 * string, and the helpers below turn that name into the live widget or action of a freshly built
 * window. The tests that need real geometry show the window and wait until it is exposed first.
 */
#include "gui/fulltext/SearchDefinitions.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

namespace {

// A menu as its captions read, "-" for a separator.
QStringList captions(const QList<QAction*>& actions)
{
    // Separators are mapped to "-" so that a whole menu, dividers included, can be compared as one
    // string list.
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The outer size is what the resize rule reads; the frame the platform adds is measured, not assumed.
void resizeOuter(MDI& mdi, const QSize& outer)
{
    // The frame is the difference between the outer and inner sizes. Taking it away from the
    // wanted outer size gives the inner size to pass to resize().
    const QSize frame = mdi.frameGeometry().size() - mdi.size();
    mdi.resize(outer - frame);
    // The window manager may apply the new geometry later, so this waits, retrying, until the
    // outer size matches.
    QTRY_COMPARE(mdi.frameGeometry().size(), outer);
}

// Maps the names used in data rows to the window's clickable controls, both widgets and menu
// actions. An unknown name yields nullptr from QHash::value.
QObject* controlNamed(MDI& mdi, const QString& name)
{
    // Built on each call from the live window, so every pointer belongs to the window the test
    // just made.
    const QHash<QString, QObject*> controls = {
        {"cmdDonate", mdi.cmdDonate},
        {"mnuDonate", mdi.mnuDonate},
        {"mnuOnline", mdi.mnuOnline},
        {"mnuVisit", mdi.mnuVisit},
        {"Label4", mdi.Label4},
        {"Label61", mdi.Label61},
        {"mnuUpdateSoftware", mdi.mnuUpdateSoftware},
        {"Label3", mdi.Label3},
        {"Label2", mdi.Label2},
        {"Label9", mdi.Label9},
        {"Label10", mdi.Label10},
    };
    return controls.value(name);
}

// Controls with a text of their own, by name.
QWidget* textControlNamed(MDI& mdi, const QString& name)
{
    // The keyword controls live on the left panel and the banner controls on the window itself;
    // both sets share one name table.
    const KeywordPanel& panel = *mdi.picLeft;
    const QHash<QString, QWidget*> controls = {
        {"optWildCard", panel.optWildCard},
        {"optExact", panel.optExact},
        {"optGoogle", panel.optGoogle},
        {"Label1", panel.Label1},
        {"cmdSearch", panel.cmdSearch},
        {"cmdDisplay", panel.cmdDisplay},
        {"cmdDonate", mdi.cmdDonate},
        {"cmdExit", mdi.cmdExit},
        {"Label2", mdi.Label2},
        {"Label3", mdi.Label3},
        {"Label4", mdi.Label4},
        {"Label61", mdi.Label61},
        {"Label7", mdi.Label7},
        {"Label8", mdi.Label8},
        {"Label9", mdi.Label9},
        {"Label10", mdi.Label10},
    };
    return controls.value(name);
}

// Menu actions are triggered directly, because they have no widget to click. Anything else is
// clicked with the left mouse button at its centre.
void activate(QObject* control)
{
    if (auto* action = qobject_cast<QAction*>(control))
        action->trigger();
    else
        QTest::mouseClick(qobject_cast<QWidget*>(control), Qt::LeftButton);
}

// A child window the user has hidden: closing the main window must take it along.
class HiddenChild : public QWidget {
public:
    // Counts every call to Form_Unload. The counter is static, so it is shared by all instances
    // and persists across tests; the closing test resets it before use.
    void Form_Unload() { ++unloads; }
    static inline int unloads = 0;
};

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    void menuBarReadsFileHistoryFavouritesHelpDonate();
    void panelsDockInOrderAtDesignedSizes();
    void labelsLookAsDesigned_data();
    void labelsLookAsDesigned();
    void keywordPanelOpensAsDesigned();
    void resizeFitsListAndButtons_data();
    void resizeFitsListAndButtons();
    void largeFontShowsEveryTextWhole_data();
    void largeFontShowsEveryTextWhole();
    void largeFontKeepsResizeRule();
    void linksOpenTheirPage_data();
    void linksOpenTheirPage();
    void closingEndsEverything_data();
    void closingEndsEverything();
    void nextStartKeepsWindowSizeAndState();
};

void TestFrame::menuBarReadsFileHistoryFavouritesHelpDonate()
{
    MDI mdi;
    // The bar's actions are compared twice: once by caption, which includes the mnemonic
    // ampersands, and once by identity, so each caption is known to belong to the expected menu
    // object.
    const QList<QAction*> bar = mdi.menuBar()->actions();
    // History and Favourites stand between File and Help.
    QCOMPARE(captions(bar), QStringList({"&File", "Hist&ory", "F&avourites", "&Help", "Donate"}));
    QCOMPARE(bar,
             QList<QAction*>({mdi.mnuFile->menuAction(), mdi.History->mnuHistory->menuAction(),
                              mdi.History->mnuFavourites->menuAction(), mdi.mnuHelp->menuAction(), mdi.mnuDonate}));
    // Donate sits directly on the bar as an action that has no submenu of its own.
    QVERIFY(!mdi.mnuDonate->menu());

    QCOMPARE(captions(mdi.mnuFile->actions()),
             QStringList({"&Update", "Search &Definitions\u2026", "&Keep Definitions Offline\u2026", "-", "E&xit"}));
    QCOMPARE(mdi.mnuFile->actions(), QList<QAction*>({mdi.mnuUpdate, mdi.searchDefinitions->action(),
                                                      mdi.mnuKeepOffline, mdi.mnuFileSep1, mdi.mnuExit}));

    QCOMPARE(captions(mdi.mnuHelp->actions()), QStringList({"&Online Help", "&Visit Us Online", "-",
                                                            "Check for Software &Update", "-", "&About Software"}));
    QCOMPARE(mdi.mnuHelp->actions(), QList<QAction*>({mdi.mnuOnline, mdi.mnuVisit, mdi.mnuHelpSep1,
                                                      mdi.mnuUpdateSoftware, mdi.mnuHelpSep2, mdi.mnuAbout}));
}

void TestFrame::panelsDockInOrderAtDesignedSizes()
{
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));

    QCOMPARE(mdi.windowTitle(), QStringLiteral("Cardivex v1.10"));
    // Every expected rectangle below follows from this 660 x 472 central area. The toolbar takes
    // 36, the top panel 43 and the bottom panel 35, which leaves 472 - 36 - 43 - 35 = 358 for the
    // left panel. The client area takes the 660 - 195 = 465 to its right.
    QCOMPARE(mdi.centralWidget()->size(), QSize(660, 472));
    const QRect tb = mdi.TB->geometry(), top = mdi.picTop->geometry(), left = mdi.picLeft->geometry();
    const QRect client = mdi.clientArea->geometry(), bottom = mdi.picBottom->geometry();
    QCOMPARE(tb, QRect(0, 0, 660, 36));
    QCOMPARE(top, QRect(0, 36, 660, 43));
    QCOMPARE(left, QRect(0, 79, 195, 472 - 36 - 43 - 35));
    QCOMPARE(client, QRect(195, 79, 660 - 195, left.height()));
    QCOMPARE(bottom, QRect(0, 472 - 35, 660, 35));
    QCOMPARE(mdi.cmdDonate->text(), QStringLiteral("Donate"));
    QCOMPARE(mdi.cmdDonate->parentWidget(), mdi.picTop);
    QCOMPARE(mdi.cmdExit->text(), QStringLiteral("E&xit"));
    QCOMPARE(mdi.cmdExit->parentWidget(), mdi.picBottom);

    // Buttons added to the toolbar later line up from its left edge, above the banner.
    QAction* button = mdi.TB->addAction(QStringLiteral("Back"));
    // The toolbar may lay out the new button only after the event loop runs, so its visibility is
    // awaited before positions are read.
    QWidget* face = mdi.TB->widgetForAction(button);
    QTRY_VERIFY(face->isVisible());
    QVERIFY(face->x() < mdi.Label4->x());
    // Hit-testing the button's centre proves no banner label covers it. The unchanged height of 36
    // shows the toolbar did not grow to make room.
    QCOMPARE(mdi.TB->childAt(face->geometry().center()), face);
    QCOMPARE(mdi.TB->height(), 36);
}

void TestFrame::labelsLookAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("hand");

    // The family the application font has at run time, for labels that are expected to follow the
    // dialog font rather than a fixed one.
    const QString dialogFont = QApplication::font().family();
    // In the row name, "&&" stands for one "&" in the label's shown text.
    QTest::newRow("co-brand text, && shown as one &")
        << "Label2"
        << "Co-brand this software for your site.  Increase loyalty and traffic to your site. Put your "
           "site's name &  link here."
        << "Verdana" << false << QColor(Qt::black) << false;
    QTest::newRow("co-brand link") << "Label3"
                                   << "Click Here for more info on Co-branding."
                                   << "Verdana" << true << QColor(Qt::black) << true;
    QTest::newRow("other product's link, in the dialog font")
        << "Label4"
        << "Numivex, the numerology dictionary" << dialogFont << true << QColor(0, 0, 255) << true;
    QTest::newRow("web site link") << "Label61"
                                   << "Join our tarot forum - visit our web site"
                                   << "Verdana" << true << QColor(0, 0, 255) << true;
    // An invalid QColor here means the colour check is skipped for that row.
    QTest::newRow("advertising placeholder, whole text shown")
        << "Label9"
        << "Place you ad here permanently" << dialogFont << false << QColor() << false;
}

void TestFrame::labelsLookAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, family);
    QFETCH(bool, underlined);
    QFETCH(QColor, colour);
    QFETCH(bool, hand);
    MDI mdi;
    auto* label = qobject_cast<QLabel*>(controlNamed(mdi, name));

    QCOMPARE(label->text(), shown);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().underline(), underlined);
    if (colour.isValid())
        QCOMPARE(label->palette().color(label->foregroundRole()), colour);
    QCOMPARE(label->cursor().shape() == Qt::PointingHandCursor, hand);
    QVERIFY(!label->autoFillBackground());
    // A label that does not wrap must be at least as wide as its size hint, or part of its text
    // would be cut off.
    QVERIFY(label->wordWrap() || label->width() >= label->sizeHint().width());
}

void TestFrame::keywordPanelOpensAsDesigned()
{
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    const KeywordPanel& panel = *mdi.picLeft;

    QVERIFY(panel.optExact->isChecked());
    QVERIFY(!panel.optWildCard->isChecked() && !panel.optGoogle->isChecked());
    // The resize rule leaves the options, the prompt and the tops of the box and the Search button alone.
    QCOMPARE(panel.optWildCard->geometry(), QRect(6, -2, 147, 21));
    QCOMPARE(panel.optExact->geometry(), QRect(6, 17, 147, 21));
    QCOMPARE(panel.optGoogle->geometry(), QRect(6, 36, 147, 21));
    QCOMPARE(panel.Label1->geometry(), QRect(8, 56, 163, 13));
    QCOMPARE(panel.txtKey->y(), 74);
    QCOMPARE(panel.cmdSearch->y(), 100);
}

void TestFrame::resizeFitsListAndButtons_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<int>("buttonLeft");

    // List height (outer height * 15 - 4850) / 15; button left (outer width * 15 - 990 - 300) / 15, which
    // puts the buttons' right edges 20 pixels (300 twips) inside the outer width.
    QTest::newRow("larger") << QSize(700, 500) << QSize(800, 600) << 276 << 714;
    QTest::newRow("screen of 1024 x 738") << QSize(700, 500) << QSize(1024, 738) << 414 << 938;
    // At a 300-pixel height, 300*15 - 4850 is negative. The list therefore keeps the 276 it got at
    // the earlier 800 x 600 size, while the buttons still move to (400*15 - 1290)/15 = 314.
    QTest::newRow("too low for the list: it keeps its last height") << QSize(800, 600) << QSize(400, 300) << 276 << 314;
}

void TestFrame::resizeFitsListAndButtons()
{
    QFETCH(QSize, before);
    QFETCH(QSize, outer);
    QFETCH(int, listHeight);
    QFETCH(int, buttonLeft);
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    // Resizing to `before` first gives the list a known earlier height, which the "too low" row
    // depends on.
    resizeOuter(mdi, before);
    resizeOuter(mdi, outer);
    const KeywordPanel& panel = *mdi.picLeft;

    QCOMPARE(panel.lstKeys->geometry(), QRect(0, 128, 191, listHeight));
    // Display always starts right where the list ends, whatever height the list received.
    QCOMPARE(panel.cmdDisplay->geometry(), QRect(0, 128 + listHeight, 191, 33));
    QCOMPARE(panel.txtKey->geometry(), QRect(0, 74, 190, 25));
    QCOMPARE(panel.cmdSearch->geometry(), QRect(0, 100, 191, 29));
    QCOMPARE(mdi.cmdDonate->geometry(), QRect(buttonLeft, 8, 66, 24));
    QCOMPARE(mdi.cmdExit->geometry(), QRect(buttonLeft, 4, 66, 24));
}

void TestFrame::largeFontShowsEveryTextWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"optWildCard", "optExact", "optGoogle", "Label1", "cmdSearch", "cmdDisplay", "cmdDonate", "cmdExit", "Label2",
          "Label3", "Label4", "Label61", "Label7", "Label8", "Label9", "Label10"})
        QTest::newRow(name) << name;
}

// A user's 16-point font: every text of the frame is drawn in it (or in Verdana grown as much), and
// its place has grown enough to show it whole. The window is wide enough for the whole banner.
void TestFrame::largeFontShowsEveryTextWhole()
{
    QFETCH(QString, name);
    // Holds the 16-point application font for the rest of this test; the fixture's scope decides
    // how long it lasts.
    const ApplicationFont large(16);
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    // 3300 pixels is wide enough that no banner text is cut off by the window edge.
    resizeOuter(mdi, QSize(3300, 1000));
    const QWidget& control = *textControlNamed(mdi, name);

    // Verdana's designed 8.25 points, grown by 16 / 9.
    QVERIFY2(QFontInfo(control.font()).pointSizeF() >= 14.5, qPrintable(control.font().toString()));
    // An empty result means the whole text fits; otherwise the cut-off part is printed.
    const QString cut = textCutOff(control);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// The frame grown for a 16-point font (21 pixels high, 1.75 times the designed 12) still obeys the
// resize rule, each length 1.75 times the designed one: the list ends 4850 twips above the window's
// bottom edge, Display sits right below it, Donate and Exit 300 twips inside the right edge.
void TestFrame::largeFontKeepsResizeRule()
{
    const ApplicationFont large(16);
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    resizeOuter(mdi, QSize(1400, 1000));
    const KeywordPanel& panel = *mdi.picLeft;

    // 4850 twips scaled by 1.75 is 4850 * 1.75 / 15, about 565.8 pixels, giving a list of about
    // 434. A tolerance of one pixel absorbs the rounding.
    QVERIFY(std::abs(panel.lstKeys->height() - (1000 - 4850 * 1.75 / 15)) <= 1);
    QCOMPARE(panel.cmdDisplay->y(), panel.lstKeys->geometry().bottom() + 1);
    // 500 * 1.75 / 15 is 58.3, which rounds to 58. Likewise 2925 * 1.75 / 15 = 341.25 gives the
    // panel width 341, where the designed width is 195.
    QCOMPARE(panel.cmdDisplay->height(), qRound(500 * 1.75 / 15));
    QCOMPARE(mdi.picLeft->width(), qRound(2925 * 1.75 / 15));
    for (const QPushButton* button : {mdi.cmdDonate, mdi.cmdExit})
        QCOMPARE(button->geometry().right() + 1, 1400 - qRound(300 * 1.75 / 15));
    QVERIFY(panel.lstKeys->font().pointSizeF() > 14);
    QVERIFY(panel.picNearest->lblDidYouMean->font().pointSizeF() > 14);
}

void TestFrame::linksOpenTheirPage_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("page");

    const QString site = QStringLiteral("http://www.cardivex.com");
    QTest::newRow("Donate button") << "cmdDonate" << site + "/donate.html";
    QTest::newRow("Donate menu") << "mnuDonate" << site + "/donate.html";
    QTest::newRow("Online Help") << "mnuOnline" << site + "/cardivex/cardivex-help.html";
    QTest::newRow("Visit Us Online") << "mnuVisit" << site;
    QTest::newRow("product label") << "Label4" << site;
    QTest::newRow("banner link") << "Label61" << site;
    QTest::newRow("Check for Software Update") << "mnuUpdateSoftware" << site + "/cardivex/download-cardivex.html";
    QTest::newRow("co-brand link") << "Label3" << site + "/co-brand.html";
    QTest::newRow("co-brand text reacts to nothing") << "Label2" << QString();
    QTest::newRow("advertising placeholder reacts to nothing") << "Label9" << QString();
    QTest::newRow("advertising contact reacts to nothing") << "Label10" << QString();
}

void TestFrame::linksOpenTheirPage()
{
    QFETCH(QString, control);
    QFETCH(QString, page);
    // Records the pages the program asks the shell to open, in place of a real browser.
    FakeShell shell;
    MDI mdi;
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));

    // Activating twice shows that the second click does the same as the first.
    activate(controlNamed(mdi, control));
    activate(controlNamed(mdi, control));

    // Nothing is remembered between clicks: each one opens the page again.
    QCOMPARE(shell.opened(), page.isNull() ? QStringList() : QStringList({page, page}));
}

void TestFrame::closingEndsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close box";
    QTest::newRow("Exit menu") << "mnuExit";
    QTest::newRow("Exit button") << "cmdExit";
}

void TestFrame::closingEndsEverything()
{
    QFETCH(QString, how);
    TempAppDir dir;
    FakeMessageBoxes boxes;
    // The form registry is used, not a local window, so that closing can unload it through the
    // program's normal path.
    MDI& mdi = forms::form<MDI>();
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    HiddenChild::unloads = 0;
    // The hidden subwindow makes the second loaded form; closing must unload it along with the
    // main window.
    mdi.clientArea->addSubWindow(&forms::form<HiddenChild>())->hide();
    QCOMPARE(forms::loadedForms().size(), 2);

    // The closing step runs inside the helper, which returns the program's exit code once it ends.
    const int ended = runUntilProgramEnds([&mdi, how] {
        if (how == "close box")
            mdi.windowHandle()->close();
        else if (how == "mnuExit")
            mdi.mnuExit->trigger();
        else
            QTest::mouseClick(mdi.cmdExit, Qt::LeftButton);
    });

    QCOMPARE(ended, 0);
    QVERIFY(forms::loadedForms().isEmpty());
    QVERIFY(!forms::loaded<MDI>());
    QCOMPARE(HiddenChild::unloads, 1);
    // No message box may appear while closing, for example to confirm or report an error.
    QVERIFY(boxes.shown().isEmpty());
    // Flushes pending deleteLater() deletions so the unloaded forms are really gone before the
    // next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window opens at the next start as the user left it: its size, or maximised.
void TestFrame::nextStartKeepsWindowSizeAndState()
{
    TempAppDir dir;
    TempSettings settings;
    // After unloading, the old window may be deleted, so each restart returns a pointer fetched
    // anew from the registry.
    const auto closeAndStartAgain = [] {
        forms::form<MDI>().MDIForm_Unload();
        // Processes the deferred deletion of the old window, so the registry builds a new one
        // instead of reusing it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::form<MDI>().ShowAtStart();
        return &forms::form<MDI>();
    };
    forms::form<MDI>().ShowAtStart();
    MDI* mdi = &forms::form<MDI>();
    // Starts from the normal state, since the size check needs a window that is not maximised.
    mdi->showNormal();
    mdi->resize(700, 520);
    QTRY_COMPARE(mdi->size(), QSize(700, 520));
    mdi = closeAndStartAgain();
    QTRY_COMPARE(mdi->size(), QSize(700, 520));
    QVERIFY(!mdi->isMaximized());

    mdi->showMaximized();
    QTRY_VERIFY(mdi->isMaximized());
    mdi = closeAndStartAgain();
    QTRY_VERIFY(mdi->isMaximized());
    // Unloads whatever forms this test left loaded, so later tests start without a registered
    // window.
    unloadEveryForm();
}

CARDIVEX_GUI_TEST_MAIN(TestFrame)
#include "test_frame.moc"
