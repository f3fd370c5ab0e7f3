// A keyword list stored between starts: any bytes are taken or refused without harm, and a list
// taken is written back to the same bytes and reads back as itself.
#include "core/history/KeywordLists.h"
#include "core/lookup/modDict.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QStringList> keywords = ParseKeywordList(inputBytes(data, size), 8);
    if (!keywords)
        return 0;
    FUZZ_CHECK(keywords->size() <= 8);
    for (const QString& keyword : *keywords)
        FUZZ_CHECK(KeywordFromOutside(keyword.toUtf8()) == keyword);
    FUZZ_CHECK(ParseKeywordList(SerializeKeywordList(*keywords), 8) == keywords);
    return 0;
}
