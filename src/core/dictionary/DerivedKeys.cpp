#include "core/dictionary/DerivedKeys.h"

#include "core/platform/keptfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>

#include <algorithm>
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

QList<StoredKey> storedKeysIn(const QString& folder)
{
    const keptfile::Contents stored = keptfile::Read(folder + QLatin1String(StoreFileName), LargestStore);
    return ParseStoredKeys(stored.bytes).value_or(QList<StoredKey>());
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
    // A store that cannot be written, or a folder anyone else could change, only costs a derivation.
    [[maybe_unused]] const Status stored = keptfile::Write(
        folder + QLatin1String(StoreFileName), SerializeStoredKeys(StoredKeysWith(storedKeysIn(folder), {id, key})));
}
