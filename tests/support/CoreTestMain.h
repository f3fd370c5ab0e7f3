#pragma once

#include "support/TempCacheFolder.h"

#include <QCoreApplication>
#include <QTest>

// The main of a QtTest program of the logic, as QTEST_GUILESS_MAIN makes it, with the keys it
// derives kept out of the user's cache.
#define CARDIVEX_CORE_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        const TempCacheFolder cache;                                                                                   \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
