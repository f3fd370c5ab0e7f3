// A page kept for reading offline, and the HTML its text is read from: any bytes are taken or
// refused without harm. A page taken has a web address and a date; a page refused has no text; the
// text of any HTML is plain: no space around it or doubled inside it, no empty line, and read again
// as HTML, where nothing in it is markup, it stays as it is but for its line breaks.
#include "core/offline/HtmlText.h"
#include "core/offline/KeptPage.h"
#include "FuzzInput.h"

namespace {

bool isPlain(const QString& text)
{
    for (const char* spaced : {"  ", "\n\n", " \n", "\n ", "\t", "\r", "\f"}) {
        if (text.contains(QLatin1StringView(spaced)))
            return false;
    }
    return !text.startsWith(QLatin1Char(' ')) && !text.startsWith(QLatin1Char('\n')) &&
           !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const std::optional<KeptPage> page = ParseKeptPage(bytes);
    const QString text = KeptPageText(bytes);
    if (page) {
        FUZZ_CHECK(page->address.scheme() == QLatin1StringView("http") ||
                   page->address.scheme() == QLatin1StringView("https"));
        FUZZ_CHECK(page->saved.isValid());
        FUZZ_CHECK(isPlain(text));
    } else {
        FUZZ_CHECK(text.isEmpty());
    }

    const QString html = HtmlText(QString::fromUtf8(bytes));
    FUZZ_CHECK(isPlain(html));
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&')))
        FUZZ_CHECK(HtmlText(html) == QString(html).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return 0;
}
