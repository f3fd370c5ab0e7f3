#pragma once

#include <QEvent>
#include <QObject>
#include <cstdio>
#include <functional>

// Installed on the application, it looks at every event so that the first one after the program
// reaches its mark reports it: "ready" on standard output, which bench_startup times, then
// `close` to end the program.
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
            std::puts("ready");
            std::fflush(stdout);
            QMetaObject::invokeMethod(this, m_close, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_reached;
    std::function<void()> m_close;
    bool m_reported = false;
};
