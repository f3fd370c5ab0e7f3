#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class XvfbDisplay;

// A Wayland compositor of its own for one test: weston, shown in a window of a virtual X display,
// whose seat has a keyboard (weston's headless output has no seat, and without one no window gets
// the focus or the clipboard). It runs no XWayland, so its clients reach no X display. Clients find
// its socket by the absolute path in WAYLAND_DISPLAY.
class WestonSession {
public:
    explicit WestonSession(const XvfbDisplay& display);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    // Whether weston and wl-copy are installed, which the session and its tests need.
    static bool installed();
    // True once clients can connect.
    bool ready() const;
    // `environment` for a Wayland client of this session alone: no X display, Qt's Wayland plugin.
    QProcessEnvironment clientEnvironment(QProcessEnvironment environment) const;
    // Puts `text` on the session's clipboard, as a user's copy does; false when it could not.
    bool copy(const QString& text) const;

private:
    QString socketPath() const;

    QTemporaryDir m_runtime;
    QProcess m_compositor;
};
