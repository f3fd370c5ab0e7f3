#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the entry point the fuzzer and the seed driver call, a check
// that ends the run on a broken promise, and ways to read the input bytes as text.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken promise ends the run, so the fuzzer keeps the input and the seed test fails.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

inline QByteArray inputBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes as UTF-16 code units, so that any code unit, a lone surrogate too, can come in.
inline QString inputUtf16(const uint8_t* data, size_t size)
{
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}
