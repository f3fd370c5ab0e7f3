#pragma once

#include <QEvent>
#include <QFile>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// A moment the user waits for, by the name the benchmark reads.
struct ReadinessMark {
    const char* name;
    std::function<bool()> reached;
};

// Installed on the application, it looks at every event, so that the first one after the program
// reaches a mark reports it: the mark's name and the process's peak resident memory in kilobytes
// so far, on a line of standard output that bench_startup reads. Once every mark is reported it
// calls `close` to end the program.
class ReadinessProbe : public QObject {
public:
    ReadinessProbe(std::vector<ReadinessMark> marks, std::function<void()> close)
        : m_marks(std::move(marks)), m_reported(m_marks.size(), false), m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_closing) {
            reportMarksReached();
            if (std::all_of(m_reported.begin(), m_reported.end(), [](bool reported) { return reported; })) {
                m_closing = true;
                QMetaObject::invokeMethod(this, m_close, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void reportMarksReached()
    {
        for (size_t mark = 0; mark < m_marks.size(); ++mark) {
            if (m_reported[mark] || !m_marks[mark].reached())
                continue;
            m_reported[mark] = true;
            std::printf("%s %lld\n", m_marks[mark].name, peakKilobytes());
            std::fflush(stdout);
        }
    }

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

    std::vector<ReadinessMark> m_marks;
    std::vector<bool> m_reported;
    std::function<void()> m_close;
    bool m_closing = false;
};
