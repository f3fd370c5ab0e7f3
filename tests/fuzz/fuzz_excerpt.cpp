// A kept page's text, which comes from any web page: folding keeps a place in the original for
// each folded character, in order, and the excerpt cut from it is escaped HTML whose only tags
// are the marks, each closed, with the first marked stretch to find in the page.
#include "core/fulltext/Excerpt.h"
#include "core/fulltext/Folding.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = inputUtf16(data, size);
    const FoldedText folded = FoldWithOrigins(text);
    FUZZ_CHECK(folded.origin.size() == folded.text.size());
    for (qsizetype i = 0; i < folded.origin.size(); ++i) {
        FUZZ_CHECK(folded.origin[i] >= 0 && folded.origin[i] < text.size());
        FUZZ_CHECK(i == 0 || folded.origin[i] >= folded.origin[i - 1]);
    }

    // The text's own first word is a term, so that some inputs mark something.
    const QString first = folded.text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const Excerpt excerpt =
        MarkedExcerpt(text, QueryTerms({first, QStringLiteral("Zcard"), QStringLiteral("lantern")}));
    QString tagless = excerpt.html;
    const qsizetype opened = tagless.count(QStringLiteral("<mark>"));
    FUZZ_CHECK(opened == tagless.count(QStringLiteral("</mark>")));
    tagless.remove(QStringLiteral("<mark>")).remove(QStringLiteral("</mark>"));
    FUZZ_CHECK(!tagless.contains(QLatin1Char('<')) && !tagless.contains(QLatin1Char('>')));
    FUZZ_CHECK((opened > 0) == !excerpt.firstMatch.isEmpty());
    return 0;
}
