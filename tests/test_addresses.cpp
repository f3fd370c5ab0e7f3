/*
 * Checks, without any pane, what typed text resolves to (a page to open, a term to look up, a
 * refused address or nothing), how the search form page and the term page are written from faked
 * site addresses and match lists, and how OwnPages remembers pages, tells which keyword a link on
 * one of them displays and forgets the oldest past its limit. Each slot builds its own inputs, so
 * the slots need no order among them.
 */
#include "core/common/SiteAddresses.h"
#include "core/views/BrowserAddress.h"
#include "core/views/OwnPages.h"
#include "core/views/SearchForm.h"
#include "core/views/TermPage.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The first and third of the addresses handed to FakeSiteAddresses; the client value reappears in
// the search form's hidden input line.
const QString MakerAddress = QStringLiteral("http://maker.test");
const QString SearchClient = QStringLiteral("partner-pub-test");

} // namespace

// Lets std::optional<TermMatches> be a QTest data column; an empty optional there means no matches
// are given to TermPage at all.
Q_DECLARE_METATYPE(std::optional<TermMatches>)

// What the web panes open for a text, and the search form they write, without a pane.
class TestAddresses : public QObject {
    Q_OBJECT

private slots:
    void addressesAreOpenedSearchedOrRefused_data();
    void addressesAreOpenedSearchedOrRefused();
    void searchFormPageHasItsLines();
    void termPageOffersMatchesAndWebSearch_data();
    void termPageOffersMatchesAndWebSearch();
    void termPageLinksDisplayTheirKeywords_data();
    void termPageLinksDisplayTheirKeywords();
    void ownPagesAreForgottenOldestFirst();
};

// Only Page rows expect a url, and it is the text with its blanks trimmed. The blank after the
// colon decides "javascript: alert(1)" (a term) against "javascript:alert(1)" (refused), and
// "FILE:" is refused like "file:", so the scheme is matched whatever its case.
void TestAddresses::addressesAreOpenedSearchedOrRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AddressKind>("kind");
    QTest::addColumn<QString>("opened"); // the page; empty for the other kinds

    QTest::newRow("http page") << "http://example.org/tower.html" << AddressKind::Page
                               << "http://example.org/tower.html";
    QTest::newRow("https page, spaces around")
        << "  https://example.org/a?b=c  " << AddressKind::Page << "https://example.org/a?b=c";
    QTest::newRow("blank page") << "about:blank" << AddressKind::Page << "about:blank";
    QTest::newRow("keyword") << "The Tower" << AddressKind::Term << "";
    QTest::newRow("keyword, colon and blank") << "Tarot: the tower" << AddressKind::Term << "";
    QTest::newRow("script with blank after colon") << "javascript: alert(1)" << AddressKind::Term << "";
    QTest::newRow("host without scheme") << "www.example.org" << AddressKind::Term << "";
    QTest::newRow("unfinished web address") << "http://" << AddressKind::Term << "";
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
    // A default QUrl prints as an empty string, which is what every row that is not a Page
    // expects.
    QCOMPARE(target.url.toString(), opened);
}

void TestAddresses::searchFormPageHasItsLines()
{
    QString page, joined;
    {
        // The search address holds & and " so that each attribute using it shows them escaped as
        // &amp; and &quot;; the block ends the fake once both pages are copied into strings.
        FakeSiteAddresses sites({MakerAddress, "http://search.test/a&b\"", SearchClient});
        page = SearchFormPage();
        joined = JoinedSearchFormPage();
    }

    QVERIFY(page.endsWith("</HTML>\r\n"));
    const QStringList lines = page.split("\r\n");
    // Twenty-two lines, each ended by CR LF, split into 23 pieces, the last one empty.
    QCOMPARE(lines.size(), 22 + 1);
    // Any LF not preceded by CR fails this check.
    QVERIFY(!page.contains(QRegularExpression("[^\r]\n")));
    QCOMPARE(lines[3], "<form method=\"get\" action=\"http://search.test/a&amp;b&quot;/custom\" target=\"_top\" "
                       "accept-charset=\"ISO-8859-1\">");
    QCOMPARE(lines[6], "<a href=\"http://search.test/a&amp;b&quot;/\">");
    QCOMPARE(lines[7], "<img src=\"http://search.test/a&amp;b&quot;/logos/Logo_25wht.gif\" border=\"0\" alt=\"Google\" "
                       "align=\"middle\"></img></a>");
    QCOMPARE(lines[10], "<input type=\"hidden\" name=\"client\" value=\"partner-pub-test\"></input>");

    // The joined form differs only in that the comment's end and </BODY> share a line, so it has
    // one line fewer, and putting the break back must give the page exactly.
    QCOMPARE(joined.split("\r\n").size(), 21 + 1);
    QCOMPARE(QString(joined).replace("--></BODY>", "-->\r\n</BODY>"), page);
}

void TestAddresses::termPageOffersMatchesAndWebSearch_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<std::optional<TermMatches>>("matches");
    QTest::addColumn<QStringList>("present"); // markup the page holds
    QTest::addColumn<QStringList>("absent");  // markup it must not hold

    // A term full of markup characters must come out escaped in the title and heading and
    // percent-encoded in the search query, e.g. < as %3C, a space as + and & as %26; the raw "<b>"
    // must appear nowhere.
    QTest::newRow("term escaped, web search for it")
        << "<b>\"Cups\" & co" << std::optional<TermMatches>()
        << QStringList{"<title>&lt;b&gt;&quot;Cups&quot; &amp; co</title>",
                       "<h2>&lt;b&gt;&quot;Cups&quot; &amp; co</h2>",
                       "<a href=\"http://search.test/custom?q=%3Cb%3E%22Cups%22+%26+co&amp;sa=Search&amp;",
                       "&amp;hl=en\" name=\"web-search\">Search the web for \u201c&lt;b&gt;&quot;Cups&quot; &amp; "
                       "co\u201d</a>"}
        << QStringList{"<b>", "keyword"};
    // Only the https address becomes an anchor; the script, the missing address and about:blank
    // stay plain text. Four listed of four found, so no "more" line.
    QTest::newRow("web Links become links, others stay text")
        << "ace"
        << std::optional<TermMatches>({{{"Ace of Cups", "https://example.org/ace-of-cups"},
                                        {"Ace of <Wands>", "javascript:alert(1)"},
                                        {"Ace of Swords", std::nullopt},
                                        {"Ace of Coins", "about:blank"}},
                                       4,
                                       {}})
        << QStringList{"<p>4 keywords match it:</p>",
                       "<li><a href=\"https://example.org/ace-of-cups\">Ace of Cups</a></li>",
                       "<li>Ace of &lt;Wands&gt;</li>", "<li>Ace of Swords</li>", "<li>Ace of Coins</li>"}
        << QStringList{"javascript:", "about:blank\">", "more"};
    // 120 found and one listed gives "and 119 more", the count less the rows listed.
    QTest::newRow("a long list is cut") << "a" << std::optional<TermMatches>({{{"A", "https://a.test/"}}, 120, {}})
                                        << QStringList{"<p>120 keywords match it:</p>", "<p>and 119 more;"}
                                        << QStringList{};
    // Two listed of 60 with its words gives "and 58 more" in the expected line.
    const KeywordLinks cups{{{"Two of Cups", "https://example.org/2c"}, {"Ace of Cups", std::nullopt}}, 60};
    QTest::newRow("only keywords with its words")
        << "cups" << std::optional<TermMatches>({{}, 0, cups})
        << QStringList{"<p>60 keywords have its words:</p><ul><li><a href=\"https://example.org/2c\">Two of Cups</a>"
                       "</li><li>Ace of Cups</li></ul><p>and 58 more; type more words to see them.</p>"}
        << QStringList{"match it", "No keyword"};
    // A count of one is written in the singular, "One keyword matches it", for both lists.
    QTest::newRow("keywords that match it, then those with its words")
        << "two" << std::optional<TermMatches>({{{"Two of Wands", std::nullopt}}, 1, {{{"The Two", std::nullopt}}, 1}})
        << QStringList{"<p>One keyword matches it:</p><ul><li>Two of Wands</li></ul>"
                       "<p>One keyword has its words:</p><ul><li>The Two</li></ul>"}
        << QStringList{"more", "No keyword"};
    QTest::newRow("nothing matches") << "zzz" << std::optional<TermMatches>({{}, 0, {}})
                                     << QStringList{"<p>No keyword in the dictionary matches it.</p>"}
                                     << QStringList{"<ul>"};
}

void TestAddresses::termPageOffersMatchesAndWebSearch()
{
    QFETCH(QString, term);
    QFETCH(std::optional<TermMatches>, matches);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    FakeSiteAddresses sites({MakerAddress, "http://search.test", SearchClient});

    // The fourth colour is not a colour; the checks below find the first three in place and a
    // fixed visited colour.
    const QString page = TermPage(term, matches, {"#eeeeee", "#202020", "#8ab4f8", "x;}body{color:red"});

    for (const QString& markup : present)
        QVERIFY2(page.contains(markup), qPrintable(markup + " missing from " + page));
    for (const QString& markup : absent)
        QVERIFY2(!page.contains(markup), qPrintable(markup + " found in " + page));
    // The theme's colours draw the page; a colour that is not one is not pasted into it.
    QVERIFY(page.contains("body{color:#eeeeee;background:#202020;"));
    QVERIFY(page.contains("a{color:#8ab4f8}a:visited{color:#551a8b}"));
}

void TestAddresses::termPageLinksDisplayTheirKeywords_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("keyword"); // empty when the link displays none
    const QString term = QStringLiteral("data:text/html,term");
    const QString other = QStringLiteral("data:text/html,other");
    QTest::newRow("a keyword's page") << term << "https://example.org/wands"
                                      << "Ace of Wands";
    QTest::newRow("an empty path, as the engine reports it") << term << "https://example.org/"
                                                             << "Ace of Cups";
    QTest::newRow("a page two keywords share: the first listed") << term << "https://example.org/coins"
                                                                 << "Ace of Coins";
    QTest::newRow("a keyword that has the term's words") << term << "https://example.org/two"
                                                         << "Two of Cups";
    QTest::newRow("a script, which is no link") << term << "javascript:alert(1)"
                                                << "";
    QTest::newRow("the web search") << term << "http://search.test/custom?q=ace"
                                    << "";
    QTest::newRow("another page of ours") << other << "https://example.org/wands"
                                          << "";
    QTest::newRow("a page that is not ours") << "https://example.org/"
                                             << "https://example.org/wands"
                                             << "";
}

// Which keyword a link followed on a page of ours displays; the pane loads any other link.
void TestAddresses::termPageLinksDisplayTheirKeywords()
{
    QFETCH(QString, page);
    QFETCH(QString, link);
    QFETCH(QString, keyword);
    // Ace of Cups has no path while the engine reports one ending in "/"; Coins and Pentacles
    // share an address, so the first listed is expected; the script address displays no keyword.
    const TermMatches matches{{{"Ace of Cups", "https://example.org"},
                               {"Ace of Wands", "https://example.org/wands"},
                               {"Ace of Coins", "https://example.org/coins"},
                               {"Ace of Pentacles", "https://example.org/coins"},
                               {"Ace of Swords", "javascript:alert(1)"}},
                              5,
                              {{{"Two of Cups", "https://example.org/two"}}, 1}};
    OwnPages pages;
    // Only the term page is remembered with keyword links; the other page is held without them, so
    // its links display none.
    pages.Remember(QUrl("data:text/html,term"), TermPageKeywordLinks(matches));
    pages.Remember(QUrl("data:text/html,other"));

    // value_or turns "no keyword" into an empty string to compare with the rows.
    QCOMPARE(pages.KeywordOfLink(QUrl(page), QUrl(link)).value_or(QString()), keyword);
}

void TestAddresses::ownPagesAreForgottenOldestFirst()
{
    // Each n gives a distinct data: address.
    const auto page = [](int n) { return QUrl(QStringLiteral("data:text/html,%1").arg(n)); };
    OwnPages pages;
    for (int n = 0; n < OwnPages::Most; ++n)
        pages.Remember(page(n));
    // Remembering a held page again makes it the newest rather than adding it twice.
    pages.Remember(page(0)); // shown again: now the newest
    // One past the limit forgets the oldest, which is now page(1), not page(0).
    pages.Remember(page(OwnPages::Most));

    QVERIFY(pages.Holds(page(0)));
    QVERIFY(!pages.Holds(page(1)));
    QVERIFY(pages.Holds(page(2)));
    QVERIFY(pages.Holds(page(OwnPages::Most)));
    // A page never remembered is not held.
    QVERIFY(!pages.Holds(QUrl("data:text/html,never shown")));
}

CARDIVEX_CORE_TEST_MAIN(TestAddresses)

#include "test_addresses.moc"
