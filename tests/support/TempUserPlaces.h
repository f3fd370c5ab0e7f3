#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Every place the program finds on its own (home, the XDG folders, the data folders where an
// installed dictionary lies) under one temporary root, for a test's or a benchmark's whole run.
// A main makes it before anything else, so that neither it nor any program it starts reads or
// writes the user's own files, even on a machine where the package is installed. The seams of
// single tests (TempAppDir, TempSettings, ...) work inside it. Header-only: benchmarks build
// without the tests' libraries.
class TempUserPlaces {
public:
    TempUserPlaces()
    {
        place("HOME", "home");
        place("XDG_CONFIG_HOME", "home/.config");
        place("XDG_DATA_HOME", "home/.local/share");
        place("XDG_CACHE_HOME", "home/.cache");
        place("XDG_STATE_HOME", "home/.local/state");
        // No installed dictionary: a test that wants one installs it itself.
        place("XDG_DATA_DIRS", "share");
        place("XDG_CONFIG_DIRS", "etc/xdg");
        // The running copy's lock and socket need a folder of the user's alone.
        const QString runtime = place("XDG_RUNTIME_DIR", "runtime");
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return m_root.path(); }

private:
    QString place(const char* variable, const char* folder)
    {
        const QString path = m_root.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
        return path;
    }

    QTemporaryDir m_root;
};
