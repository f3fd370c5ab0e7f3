// The main window of a program started offline, on a display with a window manager (tests/support/
// on_desktop.sh runs this program there).

#include "core/platform/connectivity.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

using ControlPlaces = QList<QPair<QString, QRect>>;

// Every visible control's place in the window, named by its class, in the window's own order. The
// focus ring goes where the focus goes.
ControlPlaces controlPlaces(const QWidget& window)
{
    ControlPlaces places;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isVisible() && control->objectName() != QLatin1StringView("FocusRing"))
            places.append(
                {control->metaObject()->className(), QRect(control->mapTo(&window, QPoint()), control->size())});
    }
    return places;
}

// A real double click, from the mouse, at `point` on the screen.
void doubleClickAt(QPoint point)
{
    QProcess::execute("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                                  "--repeat", "2", "--delay", "80", "1"});
}

} // namespace

class TestOfflineDesktop : public QObject {
    Q_OBJECT

private slots:
    void doubleClickMovesNoControl();

private:
    TempAppDir m_dir;
    TempSettings m_settings;
    FakeMessageBoxes m_boxes;
    FakeConnectivity m_offline{[] { return 0; }};
};

// The first page pane, made by the first double click, has the platform create the window anew;
// the window manager frames it again, and nothing inside may move.
void TestOfflineDesktop::doubleClickMovesNoControl()
{
    m_dir.writeDictionary(rowsWithKeys({"The Tower", "Strength"}));
    RunStartup();
    MDI& mdi = forms::form<MDI>();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    QTRY_COMPARE(mdi.width(), mdi.screen()->availableGeometry().width());
    QTest::qWait(1000); // the window manager's last word on the new window
    const ControlPlaces before = controlPlaces(mdi);

    KeywordListView& list = *mdi.picLeft->lstKeys;
    doubleClickAt(list.viewport()->mapToGlobal(list.visualRect(list.model()->index(0, 0)).center()));
    QTRY_COMPARE(mdi.picLeft->txtKey->text(), "The Tower");
    QTest::qWait(1000); // and its word on the window made anew

    QCOMPARE(controlPlaces(mdi), before);
}

CARDIVEX_WEB_TEST_MAIN(TestOfflineDesktop)
#include "test_offline_desktop.moc"
