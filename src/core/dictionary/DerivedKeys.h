#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The keys this machine has derived for dictionary files, kept between starts in the user's cache
// folder, so that a file's key is derived once per machine instead of once per start. The store
// only saves time: a store that is missing, damaged or cannot be written is passed over in
// silence, and a stored key is tried on the file, never trusted.
//
// It is read and written before the application object exists (start-up's read ahead), so it
// makes no QObject and works on plain files.

constexpr qsizetype DerivedKeySize = 32;
constexpr qsizetype DerivedKeyIdSize = 32;
// Enough for the dictionary, its user copy and the update files of a while; each file opened
// once must not make the store grow for ever.
constexpr qsizetype MostStoredKeys = 16;

// What a key is stored under: a digest of the password and the file's salt, so that the store
// shows neither.
QByteArray DerivedKeyId(const QString& password, QByteArrayView salt);

struct StoredKey {
    QByteArray id;
    QByteArray key;
    friend bool operator==(const StoredKey&, const StoredKey&) = default;
};

// The store's file: fixed records of an id and its key, newest first. Nothing when the bytes are
// not such records, or more than MostStoredKeys of them.
std::optional<QList<StoredKey>> ParseStoredKeys(QByteArrayView stored);
QByteArray SerializeStoredKeys(const QList<StoredKey>& keys);
// `keys` with `newest` first, in place of a key stored under the same id; the oldest go past
// MostStoredKeys.
QList<StoredKey> StoredKeysWith(const QList<StoredKey>& keys, const StoredKey& newest);

// The store's folder: cardivex in $XDG_CACHE_HOME, or in ~/.cache when that is unset or not an
// absolute path. Empty when neither names a folder.
QString DerivedKeyFolder();
// Stands in for that folder (for tests); an empty one restores it. Returns the one replaced.
QString setDerivedKeyFolder(const QString& folder);

// The key stored under `id`, if the store holds one.
std::optional<QByteArray> StoredDerivedKey(const QByteArray& id);
// Puts `key` first in the store, making the folder for the user alone when it is missing.
void StoreDerivedKey(const QByteArray& id, const QByteArray& key);
