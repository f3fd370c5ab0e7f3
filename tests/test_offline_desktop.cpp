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

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Notes when this program takes in a change of one property of one window.
class PropertyWatch : public QAbstractNativeEventFilter {
public:
    PropertyWatch(xcb_window_t window, xcb_atom_t property) : m_window(window), m_property(property)
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~PropertyWatch() override { qGuiApp->removeNativeEventFilter(this); }

    bool changed() const { return m_changed; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            m_changed = m_changed || (notify->window == m_window && notify->atom == m_property);
        }
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    bool m_changed = false;
};

// Waits until the window manager has had its say on every window so far and this program has taken
// it in. The window manager answers in turn, so its answer to a question asked now (the frame a new
// window would get) comes after its word on the windows before, and reaches this program after it.
// False when no answer came.
[[nodiscard]] bool awaitWindowManager()
{
    xcb_connection_t* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_window_t probe = xcb_generate_id(x);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    PropertyWatch answer(probe, atom(x, "_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t question{};
    question.response_type = XCB_CLIENT_MESSAGE;
    question.format = 32;
    question.window = probe;
    question.type = atom(x, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&question));
    xcb_flush(x);
    const bool answered = QTest::qWaitFor([&answer] { return answer.changed(); }, 10000);
    xcb_destroy_window(x, probe);
    xcb_flush(x);
    // What the answered events posted, such as the new layout, is handled too.
    QCoreApplication::sendPostedEvents();
    return answered;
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
    QVERIFY(awaitWindowManager()); // its last word on the new window
    const ControlPlaces before = controlPlaces(mdi);

    KeywordListView& list = *mdi.picLeft->lstKeys;
    doubleClickAt(list.viewport()->mapToGlobal(list.visualRect(list.model()->index(0, 0)).center()));
    QTRY_COMPARE(mdi.picLeft->txtKey->text(), "The Tower");
    QVERIFY(awaitWindowManager()); // and its word on the window made anew

    QCOMPARE(controlPlaces(mdi), before);
}

CARDIVEX_WEB_TEST_MAIN(TestOfflineDesktop)
#include "test_offline_desktop.moc"
