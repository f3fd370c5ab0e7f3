// What a blind user hears: Orca, the desktop's screen reader, listens to the main window while
// real keys are pressed, and what it says is written to a file (accessibility/with_orca.sh, run on
// a display and a session bus of its own by accessibility/on_bus.sh).

#include "core/common/SiteAddresses.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RealKeys.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Milliseconds allowed for each wait, because Orca's speech arrives asynchronously and can lag
// well behind the keys.
constexpr int SpeechTimeout = 20000;
// The body holds the searched word three times, which gives the find-bar row its total of 3.
const QString PageText = QStringLiteral("<html><head><title>%1</title></head><body>tarot, tarot, tarot</body></html>");

// These accessors return the single instance of each form that all rows share.
MDI& mainWindow() { return forms::form<MDI>(); }
KeywordPanel& panel() { return *mainWindow().picLeft; }
WebBrowser& homePane() { return *forms::form<frmMain>().WB; }

// Everything Orca has said so far, one utterance a line.
QString spoken()
{
    // ORCA_SPEECH names the file. A missing or unreadable file reads as empty, which initTestCase
    // treats as Orca not speaking.
    QFile speech(qEnvironmentVariable("ORCA_SPEECH"));
    return speech.open(QIODevice::ReadOnly) ? QString::fromUtf8(speech.readAll()) : QString();
}

} // namespace

// The rows run in order against one main window that initTestCase opens once, so each row's state
// carries into the next.
class TestSpeech : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void saysWhatHappened_data();
    void saysWhatHappened();

private:
    // Lives for the whole run, so the pages it serves and the dictionary folder stay in place for
    // every row.
    OnlineProgram m_program;
};

void TestSpeech::initTestCase()
{
    // Orca is only heard here on the xcb platform, so any other platform fails at once.
    QCOMPARE(QGuiApplication::platformName(), "xcb");
    QVERIFY2(!spoken().isEmpty(), "Orca is not speaking into ORCA_SPEECH");
    m_program.maker.setPage("/", PageText.arg("Tarot home").toUtf8());
    m_program.maker.setPage("/tower", PageText.arg("The Tower card").toUtf8());
    // Only the first row gets a link, to /tower, so displaying "The Tower" loads the page titled
    // "The Tower card".
    std::vector<DictionaryRow> rows = rowsWithKeys({"The Tower", "Strength"});
    rows[0].Link = m_program.maker.url("/tower");
    m_program.dir.writeDictionary(rows);
    RunStartup();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow()));
    // Waits until the home pane has loaded the "/" page, so no row starts against a window that is
    // still loading.
    QTRY_COMPARE_WITH_TIMEOUT(homePane().LocationName(), QStringLiteral("Tarot home"), SpeechTimeout);
}

void TestSpeech::cleanupTestCase() { unloadEveryForm(); }

void TestSpeech::saysWhatHappened_data()
{
    QTest::addColumn<QString>("typed"); // the keyword box's text; the keys come there
    QTest::addColumn<QString>("keys");  // xdotool's names
    QTest::addColumn<bool>("unwritableLists");
    QTest::addColumn<QString>("heard");

    // Typing "the" and pressing Return must be announced with the count of keywords found.
    QTest::newRow("an Enter search") << "the"
                                     << "Return" << false << "1 keyword found";
    QTest::newRow("the nearest keywords of a search that found nothing")
        << "the towr"
        << "Return" << false << "Did you mean: The Tower";
    QTest::newRow("Display") << "the tower"
                             << "alt+d" << false << "The Tower card";
    QTest::newRow("Ctrl+D") << "the tower"
                            << "alt+d ctrl+d" << false << "Added to Favourites";
    QTest::newRow("zoom") << ""
                          << "ctrl+equal" << false << "Zoom 110%";
    // The find bar searches the home page text, in which "tarot" occurs three times.
    QTest::newRow("the find bar's count") << ""
                                          << "ctrl+f t a r o t Return" << false << "2 of 3";
    // With the kept lists unwritable, Return on the list makes the problem that the status bar
    // announces.
    QTest::newRow("a problem in the status bar") << "strength"
                                                 << "Return Tab Tab Return" << true << "cannot be written";
    QTest::newRow("Tab into the list names its row") << "the"
                                                     << "Return Tab Tab" << false << "The Tower";
    // The list keeps the row chosen above.
    QTest::newRow("Tab back into the list names its row") << "the"
                                                          << "Tab Tab" << false << "The Tower";
}

void TestSpeech::saysWhatHappened()
{
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(bool, unwritableLists);
    QFETCH(QString, heard);
    // blocked is declared before lists, so lists is destroyed first, while the temporary folder
    // still exists.
    const QTemporaryDir blocked;
    std::optional<FakeKeptListsFolder> lists;
    if (unwritableLists) {
        // A plain file named "lists" stands where the kept-lists folder's parent would be, so
        // "cardivex" under it can never be made.
        QFile inTheWay(blocked.filePath("lists"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        lists.emplace(inTheWay.fileName() + QStringLiteral("/cardivex"));
    }
    // Resetting the zoom in every row lets one ctrl+equal always step from the same level to 110%.
    homePane().ResetZoom();
    panel().txtKey->setText(typed);
    panel().txtKey->setFocus();
    QTRY_VERIFY(panel().txtKey->hasFocus());
    // The length of the speech before the keys. Only what is said after it is searched, so words
    // from earlier rows cannot satisfy this row.
    const qsizetype before = spoken().size();

    // keys holds xdotool key names separated by spaces, pressed in order.
    press(keys);

    // On timeout, the failure prints everything heard since the keys were pressed.
    QTRY_VERIFY2_WITH_TIMEOUT(spoken().mid(before).contains(heard), qPrintable(spoken().mid(before)), SpeechTimeout);
}

CARDIVEX_WEB_TEST_MAIN(TestSpeech)
#include "test_speech.moc"
