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
#include "support/Watchdog.h"
#include "support/WindowFixtures.h"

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
    bool focused;
    QRect extents;

    QString describe() const { return QStringLiteral("%1 \"%2\" under %3").arg(role, name, path.join('/')); }
};

QList<Node>::const_iterator pageIn(const QList<Node>& tree)
{
    return std::find_if(tree.begin(), tree.end(), [](const Node& node) { return node.role == "document web"; });
}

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
    void textFieldsAreReadByWord();
    void pageIsHeardTakingTheFocusOnF6();
    void statusNewsIsANotification_data();
    void statusNewsIsANotification();
    void nearestKeywordsAreInTheTree();
    void listNamesItsRowOnFocus();

private:
    QByteArray runReader(const QString& script, const QStringList& arguments);
    QList<Node> readTree();
    QStringList problems(const QString& check, const QList<Node>& tree) const;

    OnlineProgram m_program;
    QList<Node> m_tree;
    Watchdog m_watchdog{std::chrono::seconds(20)};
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

// A reader runs while this program's event loop answers its questions; its output, or nothing
// when it failed.
QByteArray TestAccessibility::runReader(const QString& script, const QStringList& arguments)
{
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&reader, &QProcess::finished);
    // The system's own Python, which holds the AT-SPI bindings.
    reader.start("/usr/bin/python3",
                 QStringList{script, QString::number(QCoreApplication::applicationPid())} + arguments);
    // Not waitForFinished: the event loop must run to answer the reader.
    if (!reader.waitForStarted() || !finished.wait(60000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0)
        return {};
    return reader.readAllStandardOutput();
}

QList<Node> TestAccessibility::readTree()
{
    QList<Node> tree;
    for (const QByteArray& line : runReader(QStringLiteral(ATSPI_READER), {}).split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        const QJsonArray box = node["extents"].toArray();
        QStringList path;
        for (const QJsonValue& role : node["path"].toArray())
            path << role.toString();
        tree.push_back({node["role"].toString(), node["name"].toString(), node["children"].toInt(), path,
                        node["showing"].toBool(), node["focused"].toBool(),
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
    QTest::newRow("the page's pane is named after the page") << "pane unnamed";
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
        const auto page = pageIn(tree);
        if (page == tree.end() || page->name != "Tarot home" || page->children == 0)
            found << (page == tree.end() ? QStringLiteral("no page") : page->describe());
        if (!has("heading", "Welcome to tarot"))
            found << "no heading";
        if (!has("link", "The Fool"))
            found << "no link";
    }
    if (check == "pane unnamed") {
        // The walk is depth first and the page is its pane's only child.
        const auto page = pageIn(tree);
        if (page == tree.begin() || page == tree.end())
            found << "no page";
        else if (std::prev(page)->name != "Tarot home")
            found << std::prev(page)->describe();
    }
    return found;
}

void TestAccessibility::treeAsAListenerHearsIt()
{
    QFETCH(QString, check);
    const QStringList found = problems(check, m_tree);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
}

// Moving by word in the keyword box, as a screen reader follows it: each text field shown answers
// for the word at the caret and at its end at once, where the toolkit's own answer spun for ever.
void TestAccessibility::textFieldsAreReadByWord()
{
    QLineEdit* box = forms::form<MDI>().picLeft->txtKey;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->clear();
    QTest::keyClicks(box, QStringLiteral("the tower"));
    // A screen reader that listens to the keys has them handed on later.
    QTRY_COMPARE(box->text(), QStringLiteral("the tower"));
    QTest::keyClick(box, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(box->cursorPosition(), 4);

    const QByteArray read = m_watchdog.run(QStringLiteral("Reading the text fields through AT-SPI"), [this] {
        return runReader(QStringLiteral(ATSPI_TEXT_READER), {QStringLiteral("4")});
    });
    QList<QJsonObject> fields;
    for (const QByteArray& line : read.split('\n'))
        if (!line.isEmpty())
            fields << QJsonDocument::fromJson(line).object();
    const auto focused =
        std::find_if(fields.begin(), fields.end(), [](const QJsonObject& f) { return f["focused"].toBool(); });
    QVERIFY2(focused != fields.end(), read.constData());
    QCOMPARE((*focused)["name"].toString(), QStringLiteral("Type in the Keyword to find:"));
    const QJsonObject wordAtFour = (*focused)["answers"].toArray().first().toObject();
    QCOMPARE(wordAtFour["text"].toString(), QStringLiteral("tower"));
    QCOMPARE(wordAtFour["start"].toInt(), 4);
    QCOMPARE(wordAtFour["end"].toInt(), 9);
    QVERIFY2(fields.size() >= 2, "the find field is read too");
    for (const QJsonObject& field : fields) {
        for (const QJsonValue& answer : field["answers"].toArray()) {
            const double seconds = answer["seconds"].toDouble();
            QVERIFY2(seconds < 1.0,
                     qPrintable(QStringLiteral("%1 took %2 s").arg(field["name"].toString()).arg(seconds)));
        }
    }
}

// F6 from the panel puts the focus in the page, and a listener hears the page take it under its
// title, so a screen reader says where the user now is.
void TestAccessibility::pageIsHeardTakingTheFocusOnF6()
{
    QLineEdit* box = forms::form<MDI>().picLeft->txtKey;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QProcess listener;
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start("/usr/bin/python3", {QStringLiteral(ATSPI_FOCUS_LISTENER),
                                        QString::number(QCoreApplication::applicationPid()), QStringLiteral("10")});
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine(), PageTimeout);
    QCOMPARE(listener.readLine().trimmed(), QByteArray("ready"));

    QProcess keys;
    keys.start("xdotool", {"key", "F6"});
    QTRY_VERIFY(keys.state() == QProcess::NotRunning);
    QTRY_VERIFY(forms::form<frmMain>().WB->isAncestorOf(QApplication::focusWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(listener.state() == QProcess::NotRunning, PageTimeout);
    const QByteArray heard = listener.readAllStandardOutput();
    const QJsonObject last = QJsonDocument::fromJson(heard.trimmed().split('\n').last()).object();
    QVERIFY2(last["role"] == "document web" && last["name"] == "Tarot home", heard.constData());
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
