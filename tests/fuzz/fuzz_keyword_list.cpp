// A keyword list stored between starts, and what another copy hands over: any bytes are taken
// or refused without harm; a keyword taken is on one plain line and reads back as itself; a
// request handed over is written back to the same bytes; a list taken is written back to bytes
// that read back as the same list.
#include "core/history/KeywordLists.h"
#include "core/lookup/modDict.h"
#include "core/shell/HandOver.h"
#include "FuzzInput.h"

#include <algorithm>

namespace {

bool onOnePlainLine(const QString& keyword)
{
    return std::none_of(keyword.begin(), keyword.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const std::optional<QString> handed = KeywordFromOutside(inputBytes(data, size))) {
        FUZZ_CHECK(onOnePlainLine(*handed));
        FUZZ_CHECK(KeywordFromOutside(handed->toUtf8()) == handed);
    }
    if (const std::optional<HandOver> handOver = ParseHandOver(inputBytes(data, size))) {
        FUZZ_CHECK(handOver->source != LookUpRequest::Source::Nothing);
        if (handOver->source != LookUpRequest::Source::Words)
            FUZZ_CHECK(EncodeHandOver(*handOver) == inputBytes(data, size));
        FUZZ_CHECK(ParseHandOver(EncodeHandOver(*handOver)) == handOver);
    }
    const std::optional<QStringList> keywords = ParseKeywordList(inputBytes(data, size), 8);
    if (!keywords)
        return 0;
    FUZZ_CHECK(keywords->size() <= 8);
    for (const QString& keyword : *keywords)
        FUZZ_CHECK(KeywordFromOutside(keyword.toUtf8()) == keyword);
    FUZZ_CHECK(ParseKeywordList(SerializeKeywordList(*keywords), 8) == keywords);
    return 0;
}
