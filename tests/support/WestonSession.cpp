/*
 * Starts a weston compositor inside a given X display for one test and lets test code act as its
 * Wayland clients. The constructor launches weston with a private runtime folder that also holds
 * its log. ready reports when weston is running and its socket exists. clientEnvironment points a
 * child process at that socket, and copy runs wl-copy as such a client. The destructor stops
 * weston, so the socket and the clipboard last only as long as the object.
 */
#include "support/WestonSession.h"

#include "support/XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString SocketName = QStringLiteral("wayland-test");
constexpr int CopyMs = 30000;

} // namespace

WestonSession::WestonSession(const XvfbDisplay& display)
{
    // The XDG base-directory standard asks for XDG_RUNTIME_DIR to be accessible by its owner
    // alone.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display.name());
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    // DISPLAY alone then tells weston, run on its X11 backend, where to show its window.
    environment.remove("WAYLAND_DISPLAY");
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setStandardOutputFile(QDir(m_runtime.path()).filePath("weston.log"));
    // Standard output truncates weston.log first and standard error appends to it, so both streams
    // end up in one file.
    m_compositor.setStandardErrorFile(QDir(m_runtime.path()).filePath("weston.log"), QIODevice::Append);
    // --socket names the socket inside XDG_RUNTIME_DIR, the same path socketPath rebuilds, and
    // --idle-time=0 keeps weston from going idle during a slow test.
    m_compositor.start("weston", {"--backend=x11-backend.so", "--socket=" + SocketName, "--idle-time=0"});
}

WestonSession::~WestonSession()
{
    m_compositor.terminate();
    // weston gets five seconds to end on SIGTERM before it is killed; the last wait reaps it
    // either way.
    if (!m_compositor.waitForFinished(5000))
        m_compositor.kill();
    m_compositor.waitForFinished();
}

bool WestonSession::installed()
{
    return !QStandardPaths::findExecutable("weston").isEmpty() && !QStandardPaths::findExecutable("wl-copy").isEmpty();
}

// Both are needed: the process can be running before it has made its socket.
bool WestonSession::ready() const { return m_compositor.state() == QProcess::Running && QFile::exists(socketPath()); }

QString WestonSession::socketPath() const { return QDir(m_runtime.path()).filePath(SocketName); }

QProcessEnvironment WestonSession::clientEnvironment(QProcessEnvironment environment) const
{
    environment.remove("DISPLAY");
    environment.insert("WAYLAND_DISPLAY", socketPath());
    environment.insert("QT_QPA_PLATFORM", "wayland");
    return environment;
}

// wl-copy ends once the compositor took the text, leaving a copy of itself behind that hands it
// out until the clipboard changes or the compositor ends.
bool WestonSession::copy(const QString& text) const
{
    QProcess copier;
    copier.setProcessEnvironment(clientEnvironment(QProcessEnvironment::systemEnvironment()));
    copier.start("wl-copy", {text});
    // Fails on a 30-second timeout, a crash or a non-zero exit code.
    return copier.waitForFinished(CopyMs) && copier.exitStatus() == QProcess::NormalExit && copier.exitCode() == 0;
}
