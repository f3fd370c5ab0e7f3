#pragma once

#include "support/TempCacheFolder.h"
#include "support/TempUserPlaces.h"

#include <QCoreApplication>
#include <QTest>

// The main of a QtTest program of the logic, as QTEST_GUILESS_MAIN makes it, with every place it
// finds, and the keys it derives, kept out of the user's own.
#define CARDIVEX_CORE_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        /* Home, XDG and data folders of the run's own, before anything looks for them; static, so they */             \
        /* outlive the running-copy lock a run holds to its end. */                                                    \
        static const TempUserPlaces places;                                                                            \
        QCoreApplication app(argc, argv);                                                                              \
        const TempCacheFolder cache;                                                                                   \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
