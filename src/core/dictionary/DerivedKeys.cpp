#include "core/dictionary/DerivedKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype RecordSize = DerivedKeyIdSize + DerivedKeySize;
constexpr qsizetype LargestStore = RecordSize * MostStoredKeys;
constexpr char StoreFileName[] = "/keys";

// Never destroyed: the worker that reads ahead may still look for a key while the program ends.
QString& overriddenFolder()
{
    static QString* const folder = new QString;
    return *folder;
}

// Two opens in this program that derived a key each must not both write the store from what it
// held before either wrote. Two programs may: one key is lost, and derived again later.
QBasicMutex storeWriting;

QString userCacheFolder()
{
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cacheHome.startsWith(QLatin1Char('/')))
        return cacheHome;
    const QString home = qEnvironmentVariable("HOME");
    return home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
}

// At most one byte past the largest store, enough to tell that a larger file is not one.
QByteArray readStoreFile(const QByteArray& path)
{
    std::ifstream file(path.toStdString(), std::ios::binary);
    QByteArray bytes(LargestStore + 1, '\0');
    file.read(bytes.data(), bytes.size());
    bytes.truncate(qsizetype(file.gcount()));
    return bytes;
}

QList<StoredKey> storedKeysIn(const QString& folder)
{
    return ParseStoredKeys(readStoreFile(QFile::encodeName(folder) + StoreFileName)).value_or(QList<StoredKey>());
}

// Makes `folder` and every missing folder above it, each for the user alone: the keys open the
// user's dictionaries.
bool makeFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const qsizetype parent = folder.lastIndexOf('/');
    if (parent <= 0 || !makeFolder(folder.left(parent)))
        return false;
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// Whole or not at all: the bytes go to a new file beside the store, which mkostemp makes for the
// user alone, and that file then takes the store's place. No sync: a store lost to a crash only
// costs a derivation.
void replaceStoreFile(const QString& folder, const QByteArray& bytes)
{
    const QByteArray encodedFolder = QFile::encodeName(folder);
    if (!makeFolder(encodedFolder))
        return;
    QByteArray temporary = encodedFolder + StoreFileName + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return;
    const bool written = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 || !written ||
        ::rename(temporary.constData(), (encodedFolder + StoreFileName).constData()) != 0)
        ::unlink(temporary.constData());
}

} // namespace

QByteArray DerivedKeyId(const QString& password, QByteArrayView salt)
{
    return QCryptographicHash::hash(password.toUtf8() + '\0' + salt.toByteArray(), QCryptographicHash::Sha256);
}

std::optional<QList<StoredKey>> ParseStoredKeys(QByteArrayView stored)
{
    if (stored.size() % RecordSize != 0 || stored.size() > LargestStore)
        return std::nullopt;
    QList<StoredKey> keys;
    for (qsizetype at = 0; at < stored.size(); at += RecordSize)
        keys.append({stored.sliced(at, DerivedKeyIdSize).toByteArray(),
                     stored.sliced(at + DerivedKeyIdSize, DerivedKeySize).toByteArray()});
    return keys;
}

QByteArray SerializeStoredKeys(const QList<StoredKey>& keys)
{
    QByteArray stored;
    for (const StoredKey& key : keys)
        stored += key.id + key.key;
    return stored;
}

QList<StoredKey> StoredKeysWith(const QList<StoredKey>& keys, const StoredKey& newest)
{
    QList<StoredKey> kept{newest};
    for (qsizetype at = 0; at < keys.size() && kept.size() < MostStoredKeys; ++at) {
        if (keys[at].id != newest.id)
            kept.append(keys[at]);
    }
    return kept;
}

QString DerivedKeyFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    const QString cache = userCacheFolder();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/cardivex");
}

QString setDerivedKeyFolder(const QString& folder) { return std::exchange(overriddenFolder(), folder); }

std::optional<QByteArray> StoredDerivedKey(const QByteArray& id)
{
    const QString folder = DerivedKeyFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QList<StoredKey> keys = storedKeysIn(folder);
    const auto found = std::find_if(keys.cbegin(), keys.cend(), [&](const StoredKey& key) { return key.id == id; });
    return found == keys.cend() ? std::nullopt : std::optional<QByteArray>(found->key);
}

void StoreDerivedKey(const QByteArray& id, const QByteArray& key)
{
    const QString folder = DerivedKeyFolder();
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&storeWriting);
    replaceStoreFile(folder, SerializeStoredKeys(StoredKeysWith(storedKeysIn(folder), {id, key})));
}
