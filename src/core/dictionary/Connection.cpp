#include "core/dictionary/Connection.h"

#include "core/dictionary/DerivedKeys.h"
#include "core/dictionary/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <openssl/evp.h>

#include <fstream>
#include <optional>

namespace {

// SQLCipher 3 derives the page key from the password and the file's 16-byte salt with
// PBKDF2-HMAC-SHA1 over 64,000 rounds. That costs tens of milliseconds, and the program opens
// the file on every click, so the derived key is kept per (password, salt), for this run in memory
// and for later runs in the store of derived keys, and handed to SQLCipher as a raw key, which
// skips the derivation.
constexpr int SaltSize = 16;
constexpr int KdfIterations = 64000;

// Read without a QObject: start-up opens the file on a worker thread before the application
// object exists, and Qt takes the first thread that makes a QObject for its main thread.
QByteArray readSalt(const QString& path)
{
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    QByteArray salt(SaltSize, '\0');
    return file.read(salt.data(), SaltSize) ? salt : QByteArray();
}

// The keys known right in this run, by DerivedKeyId: derived here, or stored and found to read
// their file. Whoever must derive a key derives it while holding the lock, so a second asker
// waits for that one derivation instead of starting another.
struct KeyCache {
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys;
    int derivations = 0;
};

// Never destroyed: a file read on a worker thread may still be opened while the program ends.
KeyCache& keyCache()
{
    static KeyCache* const cache = new KeyCache;
    return *cache;
}

std::optional<QByteArray> knownKey(const QByteArray& id)
{
    KeyCache& cache = keyCache();
    QMutexLocker lock(&cache.mutex);
    const auto found = cache.keys.constFind(id);
    return found == cache.keys.cend() ? std::nullopt : std::optional<QByteArray>(*found);
}

void rememberKey(const QByteArray& id, const QByteArray& key)
{
    KeyCache& cache = keyCache();
    QMutexLocker lock(&cache.mutex);
    cache.keys.insert(id, key);
}

QByteArray derivedKey(const QByteArray& id, const QString& password, const QByteArray& salt)
{
    KeyCache& cache = keyCache();
    QMutexLocker lock(&cache.mutex);
    const auto found = cache.keys.constFind(id);
    if (found != cache.keys.cend())
        return *found;
    // OpenSSL's PBKDF2 is the one SQLCipher itself uses, and twice as fast as Qt's: this is paid
    // at the first start on a machine.
    const QByteArray secret = password.toUtf8();
    QByteArray key(DerivedKeySize, '\0');
    PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()),
                           reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), KdfIterations,
                           int(DerivedKeySize), reinterpret_cast<unsigned char*>(key.data()));
    cache.keys.insert(id, key);
    ++cache.derivations;
    return key;
}

QByteArray rawKeyPragma(const QByteArray& key) { return "PRAGMA key = \"x'" + key.toHex() + "'\";"; }

QByteArray passwordPragma(const QString& password)
{
    QByteArray quoted = password.toUtf8();
    quoted.replace('\'', "''");
    return "PRAGMA key = '" + quoted + "';";
}

} // namespace

int DerivedKeyCount()
{
    KeyCache& cache = keyCache();
    QMutexLocker lock(&cache.mutex);
    return cache.derivations;
}

ConnectionTarget ParseConnectionString(const QString& connectionString)
{
    ConnectionTarget target;
    const qsizetype dbq = connectionString.indexOf(QLatin1String("DBQ="), 0, Qt::CaseInsensitive);
    const QString head = dbq < 0 ? connectionString : connectionString.left(dbq);
    if (dbq >= 0)
        target.path = connectionString.mid(dbq + 4);
    for (const QString& piece : head.split(QLatin1Char(';'))) {
        if (piece.startsWith(QLatin1String("PWD="), Qt::CaseInsensitive))
            target.password = piece.mid(4);
    }
    return target;
}

Connection::~Connection() { Close(); }

void Connection::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

Status Connection::Open()
{
    const ConnectionTarget target = ParseConnectionString(ConnectionString);
    m_path = target.path;
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists())
        return Status::failure(QStringLiteral("The file \"%1\" does not exist.").arg(m_path));
    if (!info.isFile())
        return Status::failure(QStringLiteral("\"%1\" is not a file.").arg(m_path));

    return outcome(openKeyed(target.password));
}

// Under the key known in this run, else the one an earlier run stored, else a derived one.
Connection::Opening Connection::openKeyed(const QString& password)
{
    const QByteArray salt = readSalt(m_path);
    // A file too short to hold a salt is empty; it opens as an empty database under any key.
    if (salt.isEmpty())
        return openUnder(passwordPragma(password));
    const QByteArray id = DerivedKeyId(password, salt);
    if (const std::optional<QByteArray> known = knownKey(id))
        return openUnder(rawKeyPragma(*known));
    if (const std::optional<QByteArray> stored = StoredDerivedKey(id)) {
        const Opening opening = openUnder(rawKeyPragma(*stored));
        if (opening == Opening::Readable)
            rememberKey(id, *stored);
        // Unreadable under a stored key may mean a wrong key as well as a damaged file: only the
        // derived key can tell.
        if (opening != Opening::Unreadable)
            return opening;
    }
    const QByteArray key = derivedKey(id, password, salt);
    const Opening opening = openUnder(rawKeyPragma(key));
    if (opening == Opening::Readable)
        StoreDerivedKey(id, key);
    return opening;
}

Connection::Opening Connection::openUnder(const QByteArray& keyPragma)
{
    Close();
    // A connection is used by one thread at a time (start-up's read hands its connection over
    // once the read is done), so SQLite need not lock it around every call; those locks cost a
    // tenth of a read of every keyword.
    const int flags = (ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        return closedFor(Opening::CannotOpen);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    if (sqlite3_exec(m_db, keyPragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return closedFor(Opening::CannotUnlock);
    sqlite3_exec(m_db, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    return closedFor(firstRead());
}

// SQLCipher takes any key; the first read of a page tells whether it was the file's.
Connection::Opening Connection::firstRead() const
{
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return Opening::Readable;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return Opening::InUse;
    // A program stopped in the middle of a change; only a connection that may write can undo it.
    if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK)
        return Opening::Interrupted;
    return Opening::Unreadable;
}

Connection::Opening Connection::closedFor(Opening opening)
{
    if (opening != Opening::Readable)
        Close();
    return opening;
}

Status Connection::outcome(Opening opening) const
{
    switch (opening) {
    case Opening::Readable:
        return Status::success();
    case Opening::CannotOpen:
        return Status::failure(QStringLiteral("The file \"%1\" cannot be opened.").arg(m_path));
    case Opening::CannotUnlock:
        return Status::failure(QStringLiteral("The file \"%1\" cannot be unlocked.").arg(m_path));
    case Opening::InUse:
        return Status::failure(
            QStringLiteral("The file \"%1\" is in use by another program. Try again in a moment.").arg(m_path));
    case Opening::Interrupted:
        return Status::failure(QStringLiteral("The file \"%1\" holds a change that was interrupted. It is undone the "
                                              "next time Cardivex opens the file for writing.")
                                   .arg(m_path));
    case Opening::Unreadable:
        break;
    }
    return Status::failure(
        QStringLiteral("The file \"%1\" cannot be read: it is damaged, or it is not a Cardivex dictionary.")
            .arg(m_path));
}

Status Connection::BeginTrans()
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be changed: %2")
                                   .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
    return Status::success();
}

Status Connection::CommitTrans()
{
    if (sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Status::failure(QStringLiteral("The changes to \"%1\" could not be saved: %2")
                                   .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
    return Status::success();
}

void Connection::RollbackTrans() { sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr); }

qint64 Connection::DataVersion() const
{
    const Statement pragma(m_db, QStringLiteral("PRAGMA data_version;"));
    if (pragma.isPrepared() && sqlite3_step(pragma.handle()) == SQLITE_ROW)
        return sqlite3_column_int64(pragma.handle(), 0);
    return -1;
}
