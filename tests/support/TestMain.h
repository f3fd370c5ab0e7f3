#pragma once

#include "core/history/KeywordLists.h"
#include "core/platform/settings.h"
#include "gui/accessibility/LineEditAccessible.h"
#include "gui/shell/MDI.h"
#include "support/TempCacheFolder.h"
#include "support/TempUserPlaces.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// The main of a QtTest program that makes the program's windows: document windows load the
// main window around them, as in the program.
#define CARDIVEX_GUI_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        /* Home, XDG and data folders of the run's own, before anything looks for them; static, so they */             \
        /* outlive the running-copy lock a run holds to its end. */                                                    \
        static const TempUserPlaces places;                                                                            \
        QApplication app(argc, argv);                                                                                  \
        InstallAccessibleLineEdits();                                                                                  \
        InstallMainWindow();                                                                                           \
        /* The windows record what they display and keep their size: never in the user's own files. */                 \
        const QTemporaryDir userFiles;                                                                                 \
        setKeptListsFolder(userFiles.path());                                                                          \
        settings::setDirectory(userFiles.path());                                                                      \
        /* Nor does a file opened leave its key there. */                                                              \
        const TempCacheFolder cache;                                                                                   \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// The same for a program that loads web pages. Chromium is kept to the pages the test asks
// for: no background requests, no proxy between it and the test's loopback servers.
#define CARDIVEX_WEB_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        /* Home, XDG and data folders of the run's own, before anything looks for them; static, so they */             \
        /* outlive the running-copy lock a run holds to its end. */                                                    \
        static const TempUserPlaces places;                                                                            \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",                                                                          \
                "--disable-background-networking --disable-component-update --no-proxy-server");                       \
        QApplication app(argc, argv);                                                                                  \
        InstallAccessibleLineEdits();                                                                                  \
        InstallMainWindow();                                                                                           \
        /* The windows record what they display and keep their size: never in the user's own files. */                 \
        const QTemporaryDir userFiles;                                                                                 \
        setKeptListsFolder(userFiles.path());                                                                          \
        settings::setDirectory(userFiles.path());                                                                      \
        /* Nor does a file opened leave its key there. */                                                              \
        const TempCacheFolder cache;                                                                                   \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
