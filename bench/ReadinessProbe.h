#pragma once

#include <QEvent>
#include <QObject>
#include <cstdio>
#include <QFile>
#include <functional>

// Installed on the application, it looks at every event so that the first one after the program
// reaches its mark reports it: "ready" and the process's peak resident memory in kilobytes so far
// on standard output, which bench_startup reads, then `close` to end the program.
class ReadinessProbe : public QObject {
public:
    ReadinessProbe(std::function<bool()> reached, std::function<void()> close)
        : m_reached(std::move(reached)), m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && m_reached()) {
            m_reported = true;
            std::printf("ready %lld\n", peakKilobytes());
            std::fflush(stdout);
            QMetaObject::invokeMethod(this, m_close, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // VmHWM, the peak of this program's own memory: the rusage figure would carry over the peak of
    // the process it was started from.
    static long long peakKilobytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    std::function<bool()> m_reached;
    std::function<void()> m_close;
    bool m_reported = false;
};
