// What a later start hands the running copy, and how the running copy reads the clipboard it is
// asked to read.

#include "core/shell/HandOver.h"
#include "gui/platform/Announcer.h"
#include "gui/shell/SelectionReader.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

class TestHandOver : public QObject {
    Q_OBJECT

private slots:
    void handOverFromOutside_data();
    void handOverFromOutside();
    void handOverLeavesOutAnUnfitToken_data();
    void handOverLeavesOutAnUnfitToken();
    void clipboardReadOnceFocused_data();
    void clipboardReadOnceFocused();
};

void TestHandOver::handOverFromOutside_data()
{
    using Source = LookUpRequest::Source;
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<LookUpRequest::Source>("source"); // Nothing: refused
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("token");
    QTest::newRow("a keyword, as older versions send it") << QByteArray("The Tower") << Source::Words << "The Tower"
                                                          << "";
    QTest::newRow("the clipboard, no token") << QByteArray("\001clipboard\001") << Source::Clipboard << ""
                                             << "";
    QTest::newRow("the selection, a token") << QByteArray("\001selection\001kwin-7f3a 2c") << Source::Selection << ""
                                            << "kwin-7f3a 2c";
    QTest::newRow("the longest token") << QByteArray("\001clipboard\001") + QByteArray(512, 't') << Source::Clipboard
                                       << "" << QString(512, 't');
    QTest::newRow("a token too long") << QByteArray("\001clipboard\001") + QByteArray(513, 't') << Source::Nothing << ""
                                      << "";
    QTest::newRow("a token with a control character") << QByteArray("\001clipboard\001a\001b") << Source::Nothing << ""
                                                      << "";
    QTest::newRow("a token not ASCII") << QByteArray("\001clipboard\001t\xc3\xb6k") << Source::Nothing << ""
                                       << "";
    QTest::newRow("no mark after the source") << QByteArray("\001clipboard") << Source::Nothing << ""
                                              << "";
    QTest::newRow("an unknown source") << QByteArray("\001primary\001") << Source::Nothing << ""
                                       << "";
}

// What a later start hands over is a keyword, as older versions sent it, or a request to read,
// with the launcher's token; anything else is refused. What is taken is sent again as it came.
void TestHandOver::handOverFromOutside()
{
    QFETCH(QByteArray, message);
    QFETCH(LookUpRequest::Source, source);
    QFETCH(QString, keyword);
    QFETCH(QString, token);
    const std::optional<HandOver> handOver = ParseHandOver(message);
    QCOMPARE(handOver.has_value(), source != LookUpRequest::Source::Nothing);
    if (!handOver)
        return;
    QCOMPARE(*handOver, (HandOver{source, keyword, token}));
    QCOMPARE(EncodeHandOver(*handOver), message);
}

void TestHandOver::handOverLeavesOutAnUnfitToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("sent");
    QTest::newRow("printable") << "gnome-shell/Terminal/2207-3-host_TIME81"
                               << "gnome-shell/Terminal/2207-3-host_TIME81";
    QTest::newRow("a line break") << "one\ntwo"
                                  << "";
    QTest::newRow("not ASCII") << "tök"
                               << "";
    QTest::newRow("too long") << QString(513, 't') << "";
}

// A launcher's odd token costs the activation, never the request.
void TestHandOver::handOverLeavesOutAnUnfitToken()
{
    QFETCH(QString, token);
    const std::optional<HandOver> received =
        ParseHandOver(EncodeHandOver(HandOver{LookUpRequest::Source::Clipboard, {}, token}));
    QVERIFY(received);
    QCOMPARE(received->source, LookUpRequest::Source::Clipboard);
    QTEST(received->activationToken, "sent");
}

void TestHandOver::clipboardReadOnceFocused_data()
{
    QTest::addColumn<bool>("needsFocus"); // on Wayland
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("onClipboard");
    QTest::addColumn<QStringList>("displayed");
    QTest::addColumn<QString>("said"); // in the status bar
    QTest::newRow("focused") << true << true << " The\nTower " << QStringList{"The Tower"} << "";
    QTest::newRow("focused, no text") << true << true << "" << QStringList{}
                                      << "The clipboard holds no text to look up.";
    QTest::newRow("never focused")
        << true << false << "The Tower" << QStringList{}
        << "The clipboard could not be read: the desktop did not give Cardivex the keyboard focus.";
    QTest::newRow("never focused, on X11") << false << false << "The Tower" << QStringList{"The Tower"} << "";
}

// On Wayland the clipboard is read once a window of the program has the focus; a window the
// desktop never gives the focus, or an empty clipboard, is said rather than nothing happening. On
// X11 a window manager that refuses the focus costs nothing.
void TestHandOver::clipboardReadOnceFocused()
{
    QFETCH(bool, needsFocus);
    QFETCH(bool, focused);
    QFETCH(QString, onClipboard);
    QFETCH(QStringList, displayed);
    QFETCH(QString, said);
    QGuiApplication::clipboard()->setText(onClipboard);
    QWidget window;
    if (focused)
        window.show();
    QStringList looked;
    QStringList told;
    const auto tell = [&told](const QString& text) { told << text; };
    connect(&Announcer::instance(), &Announcer::announced, &window, tell);
    connect(&Announcer::instance(), &Announcer::problemReported, &window, tell);
    SelectionReader reader(
        window, needsFocus, [&looked](const QString& term) { looked << term; }, nullptr);

    reader.read(LookUpRequest::Source::Clipboard, "launcher-token");
    QTRY_VERIFY_WITH_TIMEOUT(!looked.isEmpty() || !told.isEmpty(), 10000);
    QCOMPARE(looked, displayed);
    QCOMPARE(told, said.isEmpty() ? QStringList() : QStringList{said});
}

CARDIVEX_GUI_TEST_MAIN(TestHandOver)
#include "test_handover.moc"
