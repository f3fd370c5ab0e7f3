#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

struct xcb_connection_t;

// A virtual X display of its own for one test, seen as a person sees a screen: which top-level
// windows are shown, what they look like, and their close boxes. It runs no window manager.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool started() const { return m_connection != nullptr; }
    // As DISPLAY takes it: ":<number>".
    QString name() const { return m_name; }

    struct Window {
        quint32 id = 0;
        QString title;
        QRect geometry; // on the screen
    };
    // The top-level windows shown with this title, bottom first.
    QList<Window> shownWindows(const QString& title) const;
    // What the screen shows inside the window.
    QImage grab(const Window& window) const;
    // Asks the window to close, as a window manager does when its close box is clicked.
    void requestClose(const Window& window) const;

private:
    quint32 atom(const char* name) const;
    QString title(quint32 window) const;
    QString textProperty(quint32 window, quint32 property, quint32 type) const;

    QProcess m_server;
    QString m_name;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
};
