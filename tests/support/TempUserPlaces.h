#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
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
        // The system's data folders as they are (icons, themes, MIME types), but for the
        // program's own: no installed dictionary, unless a test installs one itself.
        const QStringList systemData = dataFolders();
        linkEachEntryBut(systemData, QStringLiteral("cardivex"), place("XDG_DATA_DIRS", "share"));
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

    static QStringList dataFolders()
    {
        const QString named = qEnvironmentVariable("XDG_DATA_DIRS");
        return (named.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : named)
            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }

    // Links each entry of `folders` but `left` into `into`; the first folder that holds a name wins.
    static void linkEachEntryBut(const QStringList& folders, const QString& left, const QString& into)
    {
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& name :
                 dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (name != left)
                    QFile::link(dir.filePath(name), QDir(into).filePath(name));
            }
        }
    }

    QTemporaryDir m_root;
};
