#pragma once

#include <QApplication>
#include <QTest>

// The main of a QtTest program that loads web pages. Chromium is kept to the pages the test asks
// for: no background requests, no proxy between it and the test's loopback servers.
#define CARDIVEX_WEB_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",                                                                          \
                "--disable-background-networking --disable-component-update --no-proxy-server");                       \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
