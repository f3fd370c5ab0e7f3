// The main window as a screen reader meets it: its accessibility tree read through AT-SPI by a
// separate reader (accessibility/atspi_tree.py), on a display and a session bus of its own
// (accessibility/on_bus.sh runs this program there); and what it tells a screen reader as things
// happen, heard by a separate listener (accessibility/atspi_events.py).

#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QSignalSpy>

namespace {

constexpr int PageTimeout = 20000;
const QByteArray HomePage = "<html><head><title>Tarot home</title></head><body><h1>Welcome to tarot</h1>"
                            "<p>Read about the cards.</p><a href=\"/a\">The Fool</a></body></html>";
const QRect Screen(0, 0, 1280, 900);

// The roles of the controls a listener works with; each needs a name of its own.
const QSet<QString> ControlRoles = {"push button", "toggle button", "radio button", "check box", "text",
                                    "entry", "list", "list box", "tree", "table", "tree table", "tool bar",
                                    "link", "combo box", "menu item", "menu"};

struct Node {
    QString role;
    QString name;
    int children;
    QStringList path;
    bool showing;
    QRect extents;

    QString describe() const { return QStringLiteral("%1 \"%2\" under %3").arg(role, name, path.join('/')); }
};

KeywordPanel& panel() { return *forms::form<MDI>().picLeft; }

// What this program tells a screen reader from now on, as a separate listener hears it through
// AT-SPI: "notification: <text>" for each notification shown, "focus: <name>" for each focus.
class Listener {
public:
    Listener()
    {
        m_reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_reader.start("/usr/bin/python3",
                       {QStringLiteral(ATSPI_LISTENER), QString::number(QCoreApplication::applicationPid())});
    }
    ~Listener()
    {
        m_reader.kill();
        m_reader.waitForFinished();
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ready() { return heard().contains("ready"); }

    QStringList heard()
    {
        while (m_reader.canReadLine()) {
            const QByteArray line = m_reader.readLine().trimmed();
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            m_heard << (event.isEmpty() ? QString::fromUtf8(line)
                                        : event["event"].toString() + ": " + event["name"].toString());
        }
        return m_heard;
    }

private:
    QProcess m_reader;
    QStringList m_heard;
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void treeAsAListenerHearsIt_data();
    void treeAsAListenerHearsIt();
    void statusNewsIsANotification_data();
    void statusNewsIsANotification();
    void nearestKeywordsAreInTheTree();
    void listNamesItsRowOnFocus();

private:
    QList<Node> readTree();
    QStringList problems(const QString& check, const QList<Node>& tree) const;

    OnlineProgram m_program;
    QList<Node> m_tree;
};

void TestAccessibility::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), "xcb");
    m_program.maker.setPage("/", HomePage);
    m_program.dir.writeDictionary(rowsWithKeys({"The Fool", "The Tower"}));
    RunStartup();
    MDI& mdi = forms::form<MDI>();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    QTRY_VERIFY(mdi.isMaximized());
    WebBrowser& page = *forms::form<frmMain>().WB;
    QTRY_COMPARE_WITH_TIMEOUT(page.LocationName(), QStringLiteral("Tarot home"), PageTimeout);
    page.FindInPage(); // its count is read too
    m_tree = readTree();
    QVERIFY(!m_tree.isEmpty());
}

void TestAccessibility::cleanupTestCase() { unloadEveryForm(); }

// The reader runs while this program's event loop answers its questions.
QList<Node> TestAccessibility::readTree()
{
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's own Python, which holds the AT-SPI bindings.
    reader.start("/usr/bin/python3", {QStringLiteral(ATSPI_READER), QString::number(QCoreApplication::applicationPid())});
    QDeadlineTimer deadline(60000);
    while (reader.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(50);
    if (reader.state() != QProcess::NotRunning || reader.exitCode() != 0)
        return {};
    QList<Node> tree;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        const QJsonArray box = node["extents"].toArray();
        QStringList path;
        for (const QJsonValue& role : node["path"].toArray())
            path << role.toString();
        tree.push_back({node["role"].toString(), node["name"].toString(), node["children"].toInt(), path,
                        node["showing"].toBool(),
                        QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt())});
    }
    return tree;
}

void TestAccessibility::treeAsAListenerHearsIt_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("every control shown has a name") << "nameless controls";
    QTest::newRow("no two buttons share a name") << "buttons sharing a name";
    QTest::newRow("no empty text is reported") << "empty labels";
    QTest::newRow("nothing off screen is reported as shown") << "shown off screen";
    QTest::newRow("the link labels are links") << "link labels that are no links";
    QTest::newRow("the page is read: its title, heading and links") << "page unread";
}

QStringList TestAccessibility::problems(const QString& check, const QList<Node>& tree) const
{
    QStringList found;
    QHash<QString, int> buttonNames;
    for (const Node& node : tree) {
        if (!node.showing)
            continue;
        const bool inPage = node.path.contains("document web");
        if (check == "nameless controls" && !inPage && ControlRoles.contains(node.role) && node.name.isEmpty())
            found << node.describe();
        if (check == "buttons sharing a name" && node.role == "push button" && ++buttonNames[node.name] == 2)
            found << node.describe();
        if (check == "empty labels" && !inPage && node.role == "label" && node.name.trimmed().isEmpty())
            found << node.describe();
        if (check == "shown off screen" && !inPage && !node.extents.isEmpty() && !Screen.intersects(node.extents))
            found << node.describe();
    }
    if (check == "link labels that are no links") {
        for (const QString& text : QStringList{"Join our tarot forum", "Numivex", "Click Here for more info"}) {
            if (std::none_of(tree.begin(), tree.end(), [&text](const Node& node) {
                    return node.showing && node.role == "link" && node.name.startsWith(text);
                }))
                found << text;
        }
    }
    if (check == "page unread") {
        const auto has = [&tree](const QString& role, const QString& name) {
            return std::any_of(tree.begin(), tree.end(), [&](const Node& node) {
                return node.role == role && node.name == name && node.path.contains("document web");
            });
        };
        const auto page = std::find_if(tree.begin(), tree.end(), [](const Node& n) { return n.role == "document web"; });
        if (page == tree.end() || page->name != "Tarot home" || page->children == 0)
            found << (page == tree.end() ? QStringLiteral("no page") : page->describe());
        if (!has("heading", "Welcome to tarot"))
            found << "no heading";
        if (!has("link", "The Fool"))
            found << "no link";
    }
    return found;
}

void TestAccessibility::treeAsAListenerHearsIt()
{
    QFETCH(QString, check);
    const QStringList found = problems(check, m_tree);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
}

void TestAccessibility::statusNewsIsANotification_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("an Enter search") << "the"
                                     << "Enter" << QStringList{"notification: 2 keywords found"};
    QTest::newRow("the same news twice running")
        << "the"
        << "Enter Enter" << QStringList{"notification: 2 keywords found", "notification: 2 keywords found"};
    QTest::newRow("the offers of a search that found nothing")
        << "the towr"
        << "Enter" << QStringList{"notification: Did you mean: The Tower"};
    QTest::newRow("zoom") << ""
                          << "ZoomIn" << QStringList{"notification: Zoom 110%"};
    QTest::newRow("a problem") << ""
                               << "problem" << QStringList{"notification: The history cannot be written."};
}

// Each message of the status bar reaches a screen reader as a notification shown, which it speaks.
void TestAccessibility::statusNewsIsANotification()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QStringList, heard);
    WebBrowser& page = *forms::form<frmMain>().WB;
    page.ResetZoom();
    panel().txtKey->setText(typed);
    Listener listener;
    QTRY_VERIFY_WITH_TIMEOUT(listener.ready(), PageTimeout);

    for (const QString& step : action.split(' ')) {
        if (step == "Enter")
            panel().txtKey_KeyPress(13);
        else if (step == "ZoomIn")
            page.ZoomIn();
        else if (step == "problem")
            emit forms::form<MDI>().History->problemFound("The history cannot be written.");
    }

    const auto notifications = [&listener] { return listener.heard().filter(QStringLiteral("notification: ")); };
    QTRY_COMPARE_WITH_TIMEOUT(notifications(), heard, PageTimeout);
}

// The "did you mean" offers, and their label, are found by exploring the window, not only by Tab.
void TestAccessibility::nearestKeywordsAreInTheTree()
{
    panel().txtKey->setText("the towr");
    panel().txtKey_KeyPress(13);
    const QList<Node> tree = readTree();
    for (const auto& [role, name] : {std::pair{"label", "Did you mean:"}, {"link", "The Tower"}}) {
        QVERIFY2(std::any_of(tree.begin(), tree.end(),
                             [&](const Node& node) { return node.showing && node.role == role && node.name == name; }),
                 qPrintable(QStringLiteral("no %1 \"%2\"").arg(role, name)));
    }
}

// A list that takes the focus with a row already chosen names that row last, not only itself.
void TestAccessibility::listNamesItsRowOnFocus()
{
    panel().txtKey->clear(); // every keyword
    panel().lstKeys->setCurrentIndex(panel().lstKeys->model()->index(1, 0));
    panel().txtKey->setFocus();
    QTRY_VERIFY(panel().txtKey->hasFocus());
    Listener listener;
    QTRY_VERIFY_WITH_TIMEOUT(listener.ready(), PageTimeout);

    panel().lstKeys->setFocus(Qt::TabFocusReason);

    // A screen reader speaks where the focus ended: the row, after the list.
    const auto lastFocus = [&listener] {
        const QStringList focused = listener.heard().filter(QStringLiteral("focus: "));
        return focused.isEmpty() ? QString() : focused.last();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastFocus(), QStringLiteral("focus: The Tower"), PageTimeout);
}

CARDIVEX_WEB_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
