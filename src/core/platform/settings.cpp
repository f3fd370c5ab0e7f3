/*
 * Keeps each application's texts in one INI file through QSettings, in the user's configuration
 * folder or in a directory set for tests. Section and key are escaped and joined into one path, so
 * read and write address the same entry, and write syncs at once and reports a failed save.
 */
#include "core/platform/settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

namespace settings {
namespace {

QString overriddenDirectory;

QString storeDirectory()
{
    // The override wins whenever it is set; an empty one falls back to Qt's writable generic
    // configuration folder.
    if (!overriddenDirectory.isEmpty())
        return overriddenDirectory;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// QSettings reads "/" and "\" in a name as a path into nested groups; hiding them keeps a name
// one name. "%" is hidden first so that the escape itself stays unambiguous.
QString escapedName(QString name)
{
    // Example: "a/b%" becomes "a%2Fb%25"; replacing "/" first would turn its "%2F" into "%252F".
    return name.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('/'), QLatin1String("%2F"))
        .replace(QLatin1Char('\\'), QLatin1String("%5C"));
}

QString settingPath(const QString& section, const QString& key)
{
    return escapedName(section) + QLatin1Char('/') + escapedName(key);
}

} // namespace

QString storeFile(const QString& application)
{
    return QDir(storeDirectory()).filePath(application + QLatin1String(".ini"));
}

QString read(const QString& application, const QString& section, const QString& key)
{
    const QSettings store(storeFile(application), QSettings::IniFormat);
    return store.value(settingPath(section, key)).toString();
}

Status write(const QString& application, const QString& section, const QString& key, const QString& value)
{
    QSettings store(storeFile(application), QSettings::IniFormat);
    store.setValue(settingPath(section, key), value);
    // Syncing before the status check makes a failed save show up now rather than when the store
    // is destroyed.
    store.sync();
    if (store.status() != QSettings::NoError)
        return Status::failure(QStringLiteral("The settings cannot be saved in %1.").arg(store.fileName()));
    return Status::success();
}

QString setDirectory(const QString& directory) { return std::exchange(overriddenDirectory, directory); }

} // namespace settings
