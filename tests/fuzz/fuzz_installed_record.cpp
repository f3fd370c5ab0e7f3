// The record of the installed dictionary beside the user's copy: any bytes are taken or refused
// without harm, and a record taken is written back to the same bytes.
#include "core/dictionary/InstalledRecord.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const std::optional<InstalledStamp> stamp = ParseInstalledRecord(bytes);
    if (!stamp)
        return 0;
    FUZZ_CHECK(stamp->size >= 0 && stamp->sha256.size() == 32);
    FUZZ_CHECK(SerializeInstalledRecord(*stamp) == bytes);
    return 0;
}
