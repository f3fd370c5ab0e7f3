#include "core/common/SiteAddresses.h"
#include "core/views/BrowserAddress.h"
#include "core/views/SearchForm.h"
#include "support/Fixtures.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString MakerAddress = QStringLiteral("http://maker.test");
const QString SearchClient = QStringLiteral("partner-pub-test");

} // namespace

// What the web panes open for a text, and the search form they write, without a pane.
class TestAddresses : public QObject {
    Q_OBJECT

private slots:
    void addressesAreOpenedSearchedOrRefused_data();
    void addressesAreOpenedSearchedOrRefused();
    void searchFormPageHasItsLines();
};

void TestAddresses::addressesAreOpenedSearchedOrRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AddressKind>("kind");
    QTest::addColumn<QString>("opened"); // the page, or the query searched for

    QTest::newRow("http page") << "http://example.org/tower.html" << AddressKind::Page
                               << "http://example.org/tower.html";
    QTest::newRow("https page, spaces around")
        << "  https://example.org/a?b=c  " << AddressKind::Page << "https://example.org/a?b=c";
    QTest::newRow("blank page") << "about:blank" << AddressKind::Page << "about:blank";
    QTest::newRow("keyword") << "The Tower" << AddressKind::WebSearch << "The Tower";
    QTest::newRow("keyword, colon and blank") << "Tarot: the tower" << AddressKind::WebSearch << "Tarot: the tower";
    QTest::newRow("script with blank after colon")
        << "javascript: alert(1)" << AddressKind::WebSearch << "javascript: alert(1)";
    QTest::newRow("host without scheme") << "www.example.org" << AddressKind::WebSearch << "www.example.org";
    QTest::newRow("unfinished web address") << "http://" << AddressKind::WebSearch << "http://";
    QTest::newRow("script") << "javascript:alert(1)" << AddressKind::Refused << "";
    QTest::newRow("local file") << "file:///etc/passwd" << AddressKind::Refused << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>" << AddressKind::Refused << "";
    QTest::newRow("other about page") << "about:config" << AddressKind::Refused << "";
    QTest::newRow("upper-case scheme") << "FILE:///etc/passwd" << AddressKind::Refused << "";
    QTest::newRow("empty") << "" << AddressKind::Nothing << "";
    QTest::newRow("blanks") << " \t " << AddressKind::Nothing << "";
}

void TestAddresses::addressesAreOpenedSearchedOrRefused()
{
    QFETCH(QString, text);
    QFETCH(AddressKind, kind);
    QFETCH(QString, opened);

    const BrowserTarget target = ResolveAddress(text);
    QCOMPARE(target.kind, kind);
    if (kind == AddressKind::Page)
        QCOMPARE(target.url.toString(), opened);
    else if (kind == AddressKind::WebSearch)
        QCOMPARE(target.url, WebSearchAddress(opened));
    else
        QVERIFY(target.url.isEmpty());
}

void TestAddresses::searchFormPageHasItsLines()
{
    QString page, joined;
    {
        FakeSiteAddresses sites({MakerAddress, "http://search.test/a&b\"", SearchClient});
        page = SearchFormPage();
        joined = JoinedSearchFormPage();
    }

    QVERIFY(page.endsWith("</HTML>\r\n"));
    const QStringList lines = page.split("\r\n");
    QCOMPARE(lines.size(), 22 + 1);
    QVERIFY(!page.contains(QRegularExpression("[^\r]\n")));
    QCOMPARE(lines[3], "<form method=\"get\" action=\"http://search.test/a&amp;b&quot;/custom\" target=\"_top\" "
                       "accept-charset=\"ISO-8859-1\">");
    QCOMPARE(lines[6], "<a href=\"http://search.test/a&amp;b&quot;/\">");
    QCOMPARE(lines[7], "<img src=\"http://search.test/a&amp;b&quot;/logos/Logo_25wht.gif\" border=\"0\" alt=\"Google\" "
                       "align=\"middle\"></img></a>");
    QCOMPARE(lines[10], "<input type=\"hidden\" name=\"client\" value=\"partner-pub-test\"></input>");

    QCOMPARE(joined.split("\r\n").size(), 21 + 1);
    QCOMPARE(QString(joined).replace("--></BODY>", "-->\r\n</BODY>"), page);
}

QTEST_GUILESS_MAIN(TestAddresses)

#include "test_addresses.moc"
