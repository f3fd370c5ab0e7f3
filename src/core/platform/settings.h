#pragma once

#include "core/common/Status.h"

#include <QString>

// The per-user settings store: texts addressed by application, section and key. Each
// application's texts live in one INI file of the user's configuration folder. Keys and values
// may hold any character of the single-byte code page.
namespace settings {

// The text stored under (application, section, key); the empty text when there is none.
QString read(const QString& application, const QString& section, const QString& key);

// Stores `value` under (application, section, key), replacing any earlier value.
Status write(const QString& application, const QString& section, const QString& key, const QString& value);

// The file that holds `application`'s texts.
QString storeFile(const QString& application);

// Keeps the stores in `directory` instead of the user's configuration folder (for tests).
// An empty directory restores the real place. Returns the directory it replaced.
QString setDirectory(const QString& directory);

} // namespace settings
