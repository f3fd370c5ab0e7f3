// The definitions kept for reading offline: the kept file as read from the disk, its text, and the
// store that holds the files.

#include "core/history/KeywordLists.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/offline/HtmlText.h"
#include "core/offline/KeptPage.h"
#include "core/offline/KeptPages.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"
#include "support/MhtmlFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

using mhtml::closing;
using mhtml::part;

// The header of a saved page as the web engine writes it.
QByteArray pageHeader(const QByteArray& address = "http://127.0.0.1/tower.html",
                      const QByteArray& subject = "The Tower",
                      const QByteArray& date = "Sun, 13 Dec 2026 10:20:30 -0000")
{
    // Forwards to mhtml::header. The default address, subject and date are what the whole-page row
    // expects, and every kept row in readsKeptPageHeader keeps the default date, so one saved time
    // is compared for all of them.
    return mhtml::header(address, subject, date);
}

// A whole saved page: its document, a picture and a style sheet.
QByteArray savedPage(const QByteArray& document = part("text/html", "quoted-printable", "<p>The Tower falls.</p>"),
                     const QByteArray& header = pageHeader())
{
    // The document part comes first and the closing boundary last, so dropping closing().size()
    // bytes from the end removes only the closing, and a text reader must skip the picture and
    // style sheet parts after the document.
    return header + document + part("image/png", "base64", "iVBORw0KGgo=") +
           part("text/css", "quoted-printable", "p { color: red; }") + closing();
}

// Gives the permission bits of path, or 0 when stat fails, so a missing file or folder never
// matches 0600 or 0700.
unsigned modeOf(const QString& path)
{
    struct stat status {};
    // Masking with 0777 keeps only the read, write and execute bits of owner, group and others,
    // dropping the file type and the setuid, setgid and sticky bits; an owner-only regular file
    // thus yields 0600.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Overwrites path with bytes. A failed QVERIFY or QCOMPARE here returns from this helper only: the
// failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope, so the bytes are on disk before the caller reads or
    // checks the file.
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Checks the reading of saved MHTML pages (their header, their text, and HtmlText on its own) and
// the store of kept pages on disk: staging, keeping, finding, measuring and listing pages still to
// keep. Each data-driven slot gets its rows from the _data slot of the same name.
class TestOfflinePages : public QObject {
    Q_OBJECT

private slots:
    void init();

    void readsKeptPageHeader_data();
    void readsKeptPageHeader();
    void readsDocumentText_data();
    void readsDocumentText();
    void readsHtmlText_data();
    void readsHtmlText();
    void readsLopsidedInputAtOnce_data();
    void readsLopsidedInputAtOnce();

    void keepsStagedPageWholeOrNotAtAll_data();
    void keepsStagedPageWholeOrNotAtAll();
    void damagedCopyIsNotKeptAndSaysWhy();
    void copyIsRefreshedAfterThirtyDays();
    void acceptsOnlyTheStoresFiles_data();
    void acceptsOnlyTheStoresFiles();
    void describesWhereAndHowMuch();
    void listsEachPageNotKeptOnce();
};

// Tests that write into the store call PrepareStaging first, since the folder is gone at this
// point.
void TestOfflinePages::init()
{
    // Every case starts from an empty store.
    QDir(KeptPagesFolder()).removeRecursively();
}

// Rows marked not kept carry an empty address and title, which the test never compares. Each of
// them changes the whole page in one place only, so the refusal is owed to that change.
void TestOfflinePages::readsKeptPageHeader_data()
{
    QTest::addColumn<QByteArray>("mhtml");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");

    const QByteArray page = savedPage();
    QTest::newRow("whole") << page << true << "http://127.0.0.1/tower.html"
                           << "The Tower";
    // The same page with bare line feeds in place of CR LF must still be read.
    QTest::newRow("line feeds alone") << QByteArray(page).replace("\r\n", "\n") << true << "http://127.0.0.1/tower.html"
                                      << "The Tower";
    // The subject is two encoded words, one Q-encoded and one B-encoded, on a folded header line;
    // they must join into one title. The address keeps its percent escapes, since the test
    // compares its fully encoded form.
    QTest::newRow("encoded title") << savedPage(
                                          part("text/html", "7bit", "x"),
                                          pageHeader("https://example.org/k%C3%B6nig",
                                                     "=?utf-8?Q?K=C3=B6nig_=E2=80=93?=\r\n =?utf-8?B?IFJpdHRlcg==?="))
                                   << true << "https://example.org/k%C3%B6nig" << QString::fromUtf8("König – Ritter");
    // An empty subject is no reason to refuse the page; the title is then empty.
    QTest::newRow("no title") << savedPage(part("text/html", "7bit", "x"), pageHeader("http://a.example/", "")) << true
                              << "http://a.example/"
                              << "";
    // Only the closing boundary is missing, which is enough to refuse the page.
    QTest::newRow("cut short") << page.first(page.size() - closing().size()) << false << ""
                               << "";
    QTest::newRow("cut in the header") << page.first(40) << false << ""
                                       << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
    // A page whose only part is a picture has no document to read.
    QTest::newRow("no document") << pageHeader() + part("image/png", "base64", "AAAA") + closing() << false << ""
                                 << "";
    // A file: address in the header is refused; the kept rows have http and https addresses.
    QTest::newRow("not a web address") << savedPage(part("text/html", "7bit", "x"), pageHeader("file:///etc/passwd"))
                                       << false << ""
                                       << "";
    // A date that cannot be read refuses the page, so every kept page has a saved time.
    QTest::newRow("no date") << savedPage(part("text/html", "7bit", "x"), pageHeader("http://a.example/", "T", "soon"))
                             << false << ""
                             << "";
    // The header names a boundary the parts never use, so no part can be found.
    QTest::newRow("another boundary") << QByteArray(page).replace("boundary=\"" + mhtml::Boundary, "boundary=\"other")
                                      << false << ""
                                      << "";
    QTest::newRow("not multipart") << QByteArray(page).replace("multipart/related", "text/html") << false << ""
                                   << "";
    QTest::newRow("a line that is no field")
        << QByteArray(page).replace("MIME-Version: 1.0", "MIME-Version 1.0") << false << ""
        << "";
}

// For a refused page KeptPageText must give nothing too, so no text is read from a page whose
// header fails. The saved time compared here comes from the default date, whose -0000 offset makes
// it a UTC time.
void TestOfflinePages::readsKeptPageHeader()
{
    QFETCH(QByteArray, mhtml);
    QFETCH(bool, kept);
    const std::optional<KeptPage> page = ParseKeptPage(mhtml);
    QCOMPARE(page.has_value(), kept);
    if (!kept) {
        QVERIFY(KeptPageText(mhtml).isEmpty());
        return;
    }
    QTEST(page->address.toString(QUrl::FullyEncoded), "address");
    QTEST(page->title, "title");
    QCOMPARE(page->saved, QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30), Qt::UTC));
}

// Each row is only the document part; savedPage puts it before a picture and a style sheet, so the
// expected text shows those parts are skipped.
void TestOfflinePages::readsDocumentText_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");

    // The soft line break, '=' before CR LF, joins 'bre' and 'aks' with nothing between them, =3D
    // becomes '=', and the escaped bytes are read as UTF-8 because the part says so.
    QTest::newRow("quoted-printable")
        << part("text/html; charset=utf-8", "quoted-printable",
                "<p>K=C3=B6nig of Cups, a long line that the engine bre=\r\naks: a =3D b</p>")
        << QString::fromUtf8("König of Cups, a long line that the engine breaks: a = b");
    // The heading and the paragraph are blocks, so each comes out on its own line: Strength, a
    // line feed, Courage.
    QTest::newRow("base64") << part("text/html", "base64", QByteArray("<h1>Strength</h1><p>Courage</p>").toBase64())
                            << "Strength\nCourage";
    // The part's own charset decides how the raw bytes are read; the expected text shows the
    // single bytes taken as windows-1252, curly quotes included.
    QTest::newRow("charset of the part") << part("text/html; charset=windows-1252", "binary", "caf\xe9 \x93quoted\x94")
                                         << QString::fromUtf8("café “quoted”");
    // With no charset on the part, the one in the document's meta tag is used.
    QTest::newRow("charset of a meta") << part("text/html", "binary", "<meta charset=\"iso-8859-1\"><p>na\xefve</p>")
                                       << QString::fromUtf8("naïve");
    // With no charset anywhere, bytes that are valid UTF-8 are read as UTF-8.
    QTest::newRow("utf-8 without a charset")
        << part("text/html", "binary", "<p>K\xc3\xb6nig</p>") << QString::fromUtf8("König");
    // Named, decimal and hexadecimal references are decoded, and &#150; comes out as an en dash
    // rather than the control character of that number; an unknown name and a bare '&' are left as
    // written.
    QTest::newRow("entities")
        << part("text/html", "7bit",
                "<p>Cups &amp; Wands &lt;3 &eacute;t&eacute; &#8212; &#x2014; &#150; &bogus; & x</p>")
        << QString::fromUtf8("Cups & Wands <3 été — — – &bogus; & x");
    // Title, style, script, noscript and comments give no text; the '</p>' inside the script's
    // string must not end the script.
    QTest::newRow("script and style dropped")
        << part("text/html", "7bit",
                "<head><title>T</title><style>p{}</style></head><body><script>if (a<b) x='</p>';</script>"
                "<p>Shown</p><noscript>Enable scripts</noscript><!-- <p>hidden</p> --></body>")
        << "Shown";
    // A second HTML part, such as a frame, adds nothing: only the first document is read.
    QTest::newRow("a frame after the document")
        << part("text/html", "7bit", "<p>Main</p>") + part("text/html", "7bit", "<p>Frame</p>") << "Main";
}

void TestOfflinePages::readsDocumentText()
{
    QFETCH(QByteArray, document);
    QTEST(KeptPageText(savedPage(document)), "text");
}

// These rows run HtmlText on a string directly, with no MHTML around it.
void TestOfflinePages::readsHtmlText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Inline tags add no space, so '<b>Tow</b>er' stays one word.
    QTest::newRow("inline markup joins") << "<b>Tow</b>er <i>card</i>"
                                         << "Tower card";
    // Every run of spaces, tabs, line breaks and non-breaking spaces becomes one space, and both
    // ends are trimmed.
    QTest::newRow("spaces run together") << "  a \t\r\n b&nbsp;&nbsp;c  "
                                         << "a b c";
    // Each block starts a line, but empty blocks add no blank lines: 'b', an empty div, an empty
    // paragraph and 'c' give two lines, not four.
    QTest::newRow("blocks on lines of their own") << "<ul><li>one</li><li>two</li></ul>a<br>b<div></div><p></p>c"
                                                  << "one\ntwo\na\nb\nc";
    // A '>' inside a quoted attribute value, in double or single quotes, does not end the tag.
    QTest::newRow("quoted '>' in an attribute") << "<a title=\"a > b\" href='x>y'>link</a>"
                                                << "link";
    // An unclosed comment, like an unclosed script below, hides the rest of the input.
    QTest::newRow("unclosed comment") << "text<!-- never closed <p>gone"
                                      << "text";
    QTest::newRow("unclosed script") << "text<script>gone"
                                     << "text";
    // A '<' not followed by a tag stays in the text as it is.
    QTest::newRow("a lone '<'") << "a < b <3"
                                << "a < b <3";
    QTest::newRow("upper case tags") << "<SCRIPT>x</SCRIPT><P>Shown</P>"
                                     << "Shown";
    // Code point zero, a lone surrogate and a number past U+10FFFF each become one U+FFFD
    // replacement character.
    QTest::newRow("nothing but the character zero") << "&#0;&#xD800;&#1114112;" << QString(3, QChar(0xFFFD));
    // A code point beyond the basic plane is one character but two QChars in the QString.
    QTest::newRow("beyond the basic plane") << "&#x1F0A1;" << QString::fromUtf8("🂡");
}

void TestOfflinePages::readsHtmlText()
{
    QFETCH(QString, html);
    QTEST(HtmlText(html), "text");
}

// Each input repeats an opening that never closes: a million '&' with no ';', and 200000 starts of
// encoded words that never end. Searching from each opening to the end of the input would take
// time growing with the square of its length.
void TestOfflinePages::readsLopsidedInputAtOnce_data()
{
    QTest::addColumn<QByteArray>("mhtml");
    QTest::newRow("a document of lone ampersands") << savedPage(part("text/html", "binary", QByteArray(1000000, '&')));
    QTest::newRow("a title of unfinished encoded words") << savedPage(
        part("text/html", "7bit", "x"), pageHeader("http://a.example/", QByteArray("=?a?q?x").repeated(200000)));
}

// Each piece is looked for near where it may stand, never again and again to the end.
void TestOfflinePages::readsLopsidedInputAtOnce()
{
    // Both readers run on the same input and only their total time is checked; their results are
    // thrown away, and a failure reports the time taken in milliseconds.
    QFETCH(QByteArray, mhtml);
    QElapsedTimer timer;
    timer.start();
    ParseKeptPage(mhtml);
    KeptPageText(mhtml);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

// An empty problem means the staged page is kept; otherwise keeping fails and its error must
// contain the problem text.
void TestOfflinePages::keepsStagedPageWholeOrNotAtAll_data()
{
    QTest::addColumn<QByteArray>("staged");
    QTest::addColumn<QUrl>("shown");
    QTest::addColumn<QString>("problem");

    const QUrl tower("http://127.0.0.1/tower.html");
    QTest::newRow("whole") << savedPage() << tower << "";
    // A shown address that differs only in its fragment still counts as the page that was saved.
    QTest::newRow("redirected") << savedPage() << QUrl("http://127.0.0.1/tower.html#top") << "";
    QTest::newRow("damaged") << savedPage().first(100) << tower << "the web engine saved a damaged copy";
    QByteArray large = savedPage();
    // MostKeptPageBytes characters go in before the first '</p>', so the file exceeds the limit by
    // the size of the rest of the page.
    large.insert(large.indexOf("</p>"), QByteArray(MostKeptPageBytes, 'x'));
    QTest::newRow("larger than 20 MB") << large << tower << "it is larger than 20 MB";
    // The saved header names the tower page, but another page was shown, so the copy is refused.
    QTest::newRow("another page") << savedPage() << QUrl("http://127.0.0.1/moon.html")
                                  << "another page opened while it was saved";
}

// The old copy stays whole unless a new one is whole; the staged file goes in any case.
void TestOfflinePages::keepsStagedPageWholeOrNotAtAll()
{
    // The staged header names the tower page while the copy is kept under the redirecting address;
    // the rows show that the shown address, not the kept one, must match the header.
    QFETCH(QByteArray, staged);
    QFETCH(QUrl, shown);
    QFETCH(QString, problem);
    // The page a keyword's Link leads to, through a redirection.
    const QUrl address("http://127.0.0.1/the-tower");
    QVERIFY(PrepareStaging());
    // The old copy holds other text, so reading the file back tells which copy survived.
    const QByteArray old = savedPage(part("text/html", "7bit", "<p>Old</p>"));
    writeFile(KeptPagePath(address), old);
    writeFile(StagingPath(address), staged);

    const Status kept = KeepStagedPage(StagingPath(address), address, shown);
    QCOMPARE(kept.ok(), problem.isEmpty());
    // Every string contains the empty string, so this checks the message only in failing rows.
    QVERIFY(kept.error().contains(problem));
    // The staged file is gone whether keeping worked or not.
    QVERIFY(!QFileInfo::exists(StagingPath(address)));
    QFile file(KeptPagePath(address));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), problem.isEmpty() ? staged : old);
    if (problem.isEmpty()) {
        // Owner-only modes are checked only when a new copy was written.
        QCOMPARE(modeOf(KeptPagePath(address)), 0600u);
        QCOMPARE(modeOf(KeptPagesFolder()), 0700u);
    }
}

// With no file, finding gives neither a page nor a problem, so a missing copy is not reported as
// damage. A cut copy gives no page and a problem naming the damage and the file's path, and it
// still needs keeping.
void TestOfflinePages::damagedCopyIsNotKeptAndSaysWhy()
{
    const QUrl address("http://127.0.0.1/tower.html");
    QVERIFY(PrepareStaging());
    QCOMPARE(FindKeptPage(address).problem, QString());
    QVERIFY(!FindKeptPage(address).page);

    writeFile(KeptPagePath(address), savedPage().first(500));
    const FoundPage found = FindKeptPage(address);
    QVERIFY(!found.page);
    QVERIFY(found.problem.contains("damaged"));
    QVERIFY(found.problem.contains(KeptPagePath(address)));
    QVERIFY(NeedsKeeping(found, QDate(2026, 12, 13)));

    QFile::remove(KeptPagePath(address));
    // A named pipe at the page's path is reported as not a file.
    QCOMPARE(::mkfifo(QFile::encodeName(KeptPagePath(address)).constData(), 0600), 0);
    QVERIFY(FindKeptPage(address).problem.contains("not a file"));
}

// The file is written for the address without its fragment and found for the address with one.
// Counting from the saved day in the default header, 30 days later no new copy is needed; 31 days
// later one is.
void TestOfflinePages::copyIsRefreshedAfterThirtyDays()
{
    const QUrl address("http://127.0.0.1/tower.html#meaning");
    QVERIFY(PrepareStaging());
    writeFile(KeptPagePath(QUrl("http://127.0.0.1/tower.html")), savedPage());
    const FoundPage found = FindKeptPage(address);
    QVERIFY(found.page);
    QVERIFY(!NeedsKeeping(found, QDate(2027, 1, 12)));
    QVERIFY(NeedsKeeping(found, QDate(2027, 1, 13)));
}

// A kept page's local file is accepted with a fragment but not with a query. Paths are judged
// after '..' is resolved: up and back into the pages folder is accepted, ending one level above it
// is refused. Other files in or near the store, a file URL with a host and a web address are
// refused.
void TestOfflinePages::acceptsOnlyTheStoresFiles_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("accepted");

    const QString kept = KeptPagePath(QUrl("http://127.0.0.1/tower.html"));
    QTest::newRow("a kept page") << QUrl::fromLocalFile(kept) << true;
    QTest::newRow("with a fragment") << QUrl(QUrl::fromLocalFile(kept).toString() + "#top") << true;
    QTest::newRow("with a query") << QUrl(QUrl::fromLocalFile(kept).toString() + "?x") << false;
    QTest::newRow("another file in the folder") << QUrl::fromLocalFile(KeptPagesFolder() + "/notes.mhtml") << false;
    QTest::newRow("a staged file") << QUrl::fromLocalFile(StagingPath(QUrl("http://127.0.0.1/tower.html"))) << false;
    QTest::newRow("up and back") << QUrl::fromLocalFile(KeptPagesFolder() + "/../pages/" + QFileInfo(kept).fileName())
                                 << true;
    QTest::newRow("up and out") << QUrl::fromLocalFile(KeptPagesFolder() + "/../" + QFileInfo(kept).fileName())
                                << false;
    QTest::newRow("the history") << QUrl::fromLocalFile(KeptListsFolder() + "/history") << false;
    QTest::newRow("another host") << QUrl("file://elsewhere" + kept) << false;
    QTest::newRow("a web page") << QUrl("http://127.0.0.1/tower.html") << false;
}

void TestOfflinePages::acceptsOnlyTheStoresFiles()
{
    QFETCH(QUrl, url);
    QTEST(IsKeptPageFile(url), "accepted");
}

// Two kept pages of 700 KiB make 1,433,600 bytes, described as 1.4 MB; the 5000 KiB staged file is
// not counted.
void TestOfflinePages::describesWhereAndHowMuch()
{
    QVERIFY(PrepareStaging());
    for (const char* path : {"/a", "/b"})
        writeFile(KeptPagePath(QUrl(QStringLiteral("http://127.0.0.1") + path)), QByteArray(700 * 1024, 'x'));
    writeFile(StagingPath(QUrl("http://127.0.0.1/c")), QByteArray(5000 * 1024, 'x'));
    const KeptPagesSize size = MeasureKeptPages();
    QCOMPARE(size.pages, 2);
    QCOMPARE(size.bytes, 1400 * 1024);
    QCOMPARE(DescribeKeptPages(size), "2 definitions kept in ~/.local/share/cardivex/pages, 1.4 MB");
}

// Kept whole: not listed. Kept but damaged: listed. An address with and without a fragment is
// listed once, under the first keyword linking to it. FTP links, plain terms and keywords without
// a link are left out, and the order is the dictionary's.
void TestOfflinePages::listsEachPageNotKeptOnce()
{
    QVERIFY(PrepareStaging());
    writeFile(KeptPagePath(QUrl("http://127.0.0.1/tower.html")), savedPage());
    writeFile(KeptPagePath(QUrl("http://127.0.0.1/damaged")), savedPage().first(300));
    // The dictionary lives in its own temporary folder; the kept pages stay in the store prepared
    // above.
    const TempAppDir dir;
    dir.writeDictionary({
        {"The Tower", "http://127.0.0.1/tower.html", {}},
        {"Strength", "https://example.org/strength", {}},
        {"Strength, again", "https://example.org/strength#meaning", {}},
        {"Damaged", "http://127.0.0.1/damaged", {}},
        {"Not the web", "ftp://example.org/moon", {}},
        {"A term", "star", {}},
        {"No link", std::nullopt, {}},
    });
    KeywordIndexCache cache;
    std::shared_ptr<const KeywordIndex> index;
    // Current fills index and returns whether it could.
    QVERIFY(cache.Current(dir.dictionaryPath(), index));

    QStringList listed;
    for (const PageToKeep& page : PagesNotKept(*index))
        listed << page.keyword + " " + page.address.toString();
    QCOMPARE(listed, QStringList({"Strength https://example.org/strength", "Damaged http://127.0.0.1/damaged"}));
}

CARDIVEX_CORE_TEST_MAIN(TestOfflinePages)
#include "test_offline_pages.moc"
