#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

// Presses `keys` (xdotool's names, one chord per word) on the display, as a user at the keyboard
// does, with a pause after each so that the window, a page or a screen reader can answer.
inline void press(const QString& keys)
{
    constexpr int KeysTimeout = 20000;
    QProcess xdotool;
    xdotool.start("xdotool", QStringList{"key", "--delay", "400"} + keys.split(' '));
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, KeysTimeout);
    QCOMPARE(xdotool.exitCode(), 0);
}
