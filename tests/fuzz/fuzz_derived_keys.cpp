// The store of derived keys: any bytes are taken or refused without harm; a store taken is written
// back to the same bytes, and a key put into it comes first, once, and keeps the store within its
// bound.
#include "core/dictionary/DerivedKeys.h"
#include "FuzzInput.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const std::optional<QList<StoredKey>> keys = ParseStoredKeys(bytes);
    if (!keys)
        return 0;
    FUZZ_CHECK(keys->size() <= MostStoredKeys);
    FUZZ_CHECK(SerializeStoredKeys(*keys) == bytes);

    // An id the seeds also hold, so that a key replaced is reached as well as a key added.
    const StoredKey newest{QByteArray(DerivedKeyIdSize, 'i'), QByteArray(DerivedKeySize, 'k')};
    const QList<StoredKey> updated = StoredKeysWith(*keys, newest);
    FUZZ_CHECK(updated.first() == newest);
    FUZZ_CHECK(std::count_if(updated.cbegin(), updated.cend(),
                             [&](const StoredKey& key) { return key.id == newest.id; }) == 1);
    FUZZ_CHECK(ParseStoredKeys(SerializeStoredKeys(updated)) == updated);
    return 0;
}
