/*
 * Tests the About box. Every way of dismissing it unloads it without opening a page. Each link
 * opens its page while the box stays open and modal. The main window's menu entry shows it
 * modally, and a large application font still leaves every text whole. openAbout waits until the
 * box is the active window so that keys and clicks reach it. cleanup unloads both forms and runs
 * deferred deletes so the next test starts with none.
 */
#include "core/common/SiteAddresses.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/forms.h"
#include "gui/shell/frmAbout.h"
#include "gui/shell/MDI.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

frmAbout* openAbout()
{
    frmAbout& about = forms::form<frmAbout>();
    about.show();
    // Null when the window never becomes active; each caller checks it with QVERIFY.
    if (!QTest::qWaitForWindowActive(&about))
        return nullptr;
    return &about;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void closesLikeOK_data();
    void closesLikeOK();
    void linkOpensPageAndStaysOpen_data();
    void linkOpensPageAndStaysOpen();
    void menuEntryShowsItModally();
    void largeFontShowsEveryTextWhole();
};

void TestAbout::cleanup()
{
    forms::unload<frmAbout>();
    forms::unload<MDI>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAbout::closesLikeOK_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Space on the focused OK") << int(Qt::Key_Space);
    // 0 stands for the close box, which the test handles by calling close() instead of pressing a
    // key.
    QTest::newRow("close box") << 0;
}

void TestAbout::closesLikeOK()
{
    QFETCH(int, key);
    FakeShell browser;
    QPointer<frmAbout> about = openAbout();
    QVERIFY(about);
    // OK must start with the focus, or the Enter and Space rows would test another control.
    QCOMPARE(QApplication::focusWidget(), about->cmdOK);

    if (key == 0)
        about->close();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QVERIFY(!forms::loaded<frmAbout>());
    // The form is deleted later, so the QPointer turns null only once deferred deletes run, hence
    // the retrying check.
    QTRY_VERIFY(about.isNull());
    // No way of closing may open a page.
    QVERIFY(browser.opened().isEmpty());
}

void TestAbout::linkOpensPageAndStaysOpen_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    QTest::newRow("home page") << "lblHomePage" << HomePageAddress();
    QTest::newRow("co-branding") << "lblCoBrand" << CoBrandPageAddress();
}

void TestAbout::linkOpensPageAndStaysOpen()
{
    QFETCH(QString, link);
    QFETCH(QString, page);
    FakeShell browser;
    frmAbout* about = openAbout();
    QVERIFY(about);
    QLabel* label = link == "lblHomePage" ? about->lblHomePage : about->lblCoBrand;

    QTest::mouseClick(label, Qt::LeftButton);

    QCOMPARE(browser.opened(), QStringList{page});
    QVERIFY(forms::loaded<frmAbout>());
    QVERIFY(about->isVisible());
    QVERIFY(about->isModal());
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
}

void TestAbout::menuEntryShowsItModally()
{
    TempAppDir dir;
    dir.writeDictionary(rowsWithKeys({"The Fool"}));
    MDI& main = forms::form<MDI>();
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QWidget* modalWhileOpen = nullptr;
    // The timer fires inside the modal loop that trigger() starts. It records the modal widget and
    // presses Escape to end that loop. If the box were not modal, trigger() would return first and
    // no modal widget would be found.
    QTimer::singleShot(0, [&] {
        modalWhileOpen = QApplication::activeModalWidget();
        QTest::keyClick(modalWhileOpen, Qt::Key_Escape);
    });

    main.mnuAbout->trigger();

    QVERIFY(qobject_cast<frmAbout*>(modalWhileOpen));
    QVERIFY(!forms::loaded<frmAbout>());
}

// A user's 16-point font: each text is drawn in Verdana grown by 16 / 9 from its designed size, and
// the window has grown enough to show it whole.
void TestAbout::largeFontShowsEveryTextWhole()
{
    const ApplicationFont large(16);
    frmAbout* about = openAbout();
    QVERIFY(about);

    const QList<std::pair<QWidget*, qreal>> texts = {
        {about->Label2, 9.75}, {about->Label1, 8.25},     {about->lblHomePage, 8.25},
        {about->Label3, 8.25}, {about->lblCoBrand, 8.25}, {about->cmdOK, 9},
    };
    for (const auto& [control, designedPoints] : texts) {
        // QFontInfo gives the font actually used. For Label1: 8.25 × 16 / 9 ≈ 14.67, less the 0.5
        // allowance, so at least 14.17 points.
        QVERIFY2(QFontInfo(control->font()).pointSizeF() >= designedPoints * 16 / 9 - 0.5,
                 qPrintable(control->font().toString()));
        const QString cut = textCutOff(*control);
        QVERIFY2(cut.isEmpty(), qPrintable(control->property("text").toString() + ": " + cut));
        // Each control must also lie wholly inside the window.
        QVERIFY(about->rect().contains(control->geometry()));
    }
}

CARDIVEX_GUI_TEST_MAIN(TestAbout)
#include "test_about.moc"
