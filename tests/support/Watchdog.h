#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program, saying which call, when a call does not return in time. A call that
// spins for ever on the main thread can only be caught from another one; ending at once makes
// it a failure with a reason rather than a hang until the test runner's own time limit.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}

    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Runs `call`, described by `what` in the failure, within the limit.
    template <typename Call>
    auto run(const QString& what, Call&& call)
    {
        arm(what);
        const Disarm disarm{*this};
        return call();
    }

private:
    struct Disarm {
        Watchdog& watchdog;
        ~Disarm() { watchdog.disarm(); }
    };

    void arm(const QString& what)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_what = what.toUtf8();
            m_deadline = std::chrono::steady_clock::now() + m_limit;
            m_armed = true;
        }
        m_changed.notify_one();
    }

    void disarm()
    {
        const std::lock_guard lock(m_mutex);
        m_armed = false;
    }

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_changed.wait(lock);
            } else if (!m_changed.wait_until(lock, m_deadline, [this] { return m_quit || !m_armed; }) &&
                       std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "FAIL! %s did not return within %lld ms\n", m_what.constData(),
                             static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_what;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_quit = false;
    std::thread m_thread;
};
