#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the program asks of its runtime: where it lives, what it is called, today's date.
// Each answer can be replaced by a test and restored by passing an empty value.
namespace runtime {

// The directory of the running executable, without a closing separator.
QString applicationDirectory();
// Stands in for the real directory (for tests); an empty one restores it. Returns the one replaced.
QString setApplicationDirectory(const QString& directory);

// The executable's file name without its extension.
QString executableName();

QDate today();
// Stands in for the real date (for tests); an invalid one restores it. Returns the one replaced.
QDate setToday(const QDate& date);

} // namespace runtime

// Start-up's checks on the running program and its files.
namespace runtime {

// The folder that keeps the running copy's mark and socket. Only a folder of the user's alone will
// do (a folder, not a link, owned by the user, mode 0700): another user who could write in it
// could stop every start or hear the keywords later starts hand over.
struct RunningCopyFolder {
    QString path;    // the folder, or the one refused
    QString problem; // why it is refused; empty when it is the user's alone
    bool safe() const { return problem.isEmpty(); }
};
// The user's runtime folder (XDG_RUNTIME_DIR) when it is the user's alone; else a folder of the
// program's own in the temporary folder, "<executable>-<user id>", made when it is missing and
// refused when it is not the user's alone. Never a shared folder.
RunningCopyFolder runningCopyFolder();

// True when another copy of this executable is running. The first call that finds none claims
// the running copy's mark (mode 0600) for the rest of this run, so that copies started later see
// this one. False, claiming nothing, when the running copy's folder is not safe.
bool previousInstance();
// Where the running copy listens for keywords that later starts hand it: beside its mark. Empty
// when the running copy's folder is not safe.
QString runningCopySocketPath();

// True when `path` names a regular file that is not hidden: what a search for normal files finds.
bool normalFileExists(const QString& path);

// True when the web engine's sandbox will refuse to start: the program runs as root, and the user
// has not turned the sandbox off, neither with QTWEBENGINE_DISABLE_SANDBOX nor with --no-sandbox
// among the web engine's flags (QTWEBENGINE_CHROMIUM_FLAGS, or the program's `arguments` after
// --webEngineArgs).
bool sandboxRefusesRoot(const QStringList& arguments);

} // namespace runtime
