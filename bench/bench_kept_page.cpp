// Reading a kept page: its header (what the offline view and the store ask) and its text (what the
// search of the definitions indexes), for a definition of some 120 KB of HTML with 1 MB of
// pictures, as the web engine saves it. Beside them their floor, in the same run: decoding the
// document part's quoted-printable into UTF-16 and no more.
#include "BenchMain.h"
#include "core/offline/KeptPage.h"
#include "core/offline/Mime.h"
#include "support/MhtmlFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// Paragraphs of prose with links, emphasis and entities, a script and a style sheet, as a page of
// a tarot site holds them.
QByteArray definitionHtml()
{
    QByteArray html = "<!DOCTYPE html><html><head><title>The Tower</title><style>p{margin:0}</style>"
                      "<script>var a = 1 < 2;</script></head><body>";
    for (int i = 0; i < 400; ++i)
        html += "<p>The <b>Tower</b> card speaks of sudden change &mdash; an <a href=\"/cards/" +
                QByteArray::number(i) +
                "\">upheaval</a> that clears away what was false. Caf&eacute; "
                "K\xc3\xb6nig &amp; the Wands: read it with the cards around it.</p>\n";
    return html + "<script>document.title = 'x';</script></body></html>";
}

// Quoted-printable as the engine writes it: '=' escaped, lines of at most 76 characters.
QByteArray quotedPrintable(const QByteArray& bytes)
{
    QByteArray encoded;
    int line = 0;
    for (const char c : bytes) {
        const bool plain = c != '=' && c >= 32 && c < 127;
        const QByteArray piece = plain ? QByteArray(1, c) : "=" + QByteArray(1, c).toHex().toUpper();
        if (line + piece.size() > 75) {
            encoded += "=\r\n";
            line = 0;
        }
        encoded += piece;
        line += int(piece.size());
    }
    return encoded;
}

const QByteArray& keptPage()
{
    static const QByteArray page = [] {
        const QByteArray address = "https://example.org/tarot/the-tower.html";
        QByteArray mhtml = mhtml::header(address, "The Tower", "Sun, 13 Dec 2026 10:20:30 -0000") +
                           mhtml::part("text/html", "quoted-printable", quotedPrintable(definitionHtml()), address);
        for (int i = 0; i < 8; ++i)
            mhtml += mhtml::part("image/jpeg", "base64", QByteArray(128 * 1024, char(i)).toBase64(),
                                 "https://example.org/tarot/card" + QByteArray::number(i) + ".jpg");
        return mhtml + mhtml::closing();
    }();
    return page;
}

void BM_ParseKeptPage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseKeptPage(keptPage()));
    state.SetBytesProcessed(state.iterations() * keptPage().size());
}
BENCHMARK(BM_ParseKeptPage)->Unit(benchmark::kMicrosecond);

void BM_KeptPageText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KeptPageText(keptPage()));
    state.counters["text"] = double(KeptPageText(keptPage()).size());
}
BENCHMARK(BM_KeptPageText)->Unit(benchmark::kMicrosecond);

void BM_KeptPageTextFloor(benchmark::State& state)
{
    const QByteArray encoded = quotedPrintable(definitionHtml());
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(mime::DecodeQuotedPrintable(encoded)));
}
BENCHMARK(BM_KeptPageTextFloor)->Unit(benchmark::kMicrosecond);

} // namespace

CARDIVEX_BENCHMARK_MAIN();
