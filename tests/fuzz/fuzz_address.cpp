// The rule of what the browser may open: whatever the text, what is opened is an http or https
// page with a host, about:blank, or a web search on the search engine; and that address, read
// back as the browser reads it, is still one of those.
#include "FuzzInput.h"
#include "shell/SiteAddresses.h"
#include "views/BrowserAddress.h"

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
    case AddressKind::WebSearch: {
        const QUrl engine(SearchRequestAddress());
        FUZZ_CHECK(target.url.scheme() == engine.scheme() && target.url.host() == engine.host());
        FUZZ_CHECK(target.url.path() == engine.path());
        const QUrl reread(target.url.toString(QUrl::FullyEncoded));
        FUZZ_CHECK(reread.host() == engine.host() && reread.path() == engine.path());
        break;
    }
    }
    return 0;
}
