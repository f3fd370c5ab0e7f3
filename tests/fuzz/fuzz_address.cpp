// The rule of what the browser may open: whatever the text, what is opened is an http or https
// page with a host or about:blank, and that address, read back as the browser reads it, is still
// one of those; any other text is a term, whose own page it cannot add markup to.
#include "core/views/BrowserAddress.h"
#include "core/views/TermPage.h"
#include "FuzzInput.h"

namespace {

bool isWebPage(const QUrl& url)
{
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = size > 0 && data[0] == 0
                             ? inputUtf16(data + 1, size - 1)
                             : QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const BrowserTarget target = ResolveAddress(text);
    switch (target.kind) {
    case AddressKind::Nothing:
    case AddressKind::Refused:
        FUZZ_CHECK(target.url.isEmpty());
        break;
    case AddressKind::Page: {
        FUZZ_CHECK(IsAllowedPage(target.url));
        FUZZ_CHECK(isWebPage(target.url) || target.url.toString() == QLatin1String("about:blank"));
        const QUrl reread(target.url.toString(QUrl::FullyEncoded));
        FUZZ_CHECK(IsAllowedPage(reread) && reread.scheme() == target.url.scheme());
        break;
    }
    case AddressKind::Term: {
        FUZZ_CHECK(target.url.isEmpty());
        // The term's own page: whatever the text, it adds no element of its own, so the one link
        // is the web search.
        const QString page = TermPage(text, std::nullopt, {});
        static const qsizetype elements = TermPage(QStringLiteral("x"), std::nullopt, {}).count(QLatin1Char('<'));
        FUZZ_CHECK(page.count(QLatin1String("<a ")) == 1 && page.count(QLatin1Char('<')) == elements);
        break;
    }
    }
    return 0;
}
