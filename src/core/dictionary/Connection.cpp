#include "core/dictionary/Connection.h"

#include "core/dictionary/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <openssl/evp.h>

#include <fstream>

namespace {

// SQLCipher 3 derives the page key from the password and the file's 16-byte salt with
// PBKDF2-HMAC-SHA1 over 64,000 rounds. That costs tens of milliseconds, and the program opens
// the file on every click, so the derived key is kept per (password, salt) and handed to
// SQLCipher as a raw key, which skips the derivation.
constexpr int SaltSize = 16;
constexpr int KdfIterations = 64000;
constexpr int KeySize = 32;

// Read without a QObject: start-up opens the file on a worker thread before the application
// object exists, and Qt takes the first thread that makes a QObject for its main thread.
QByteArray readSalt(const QString& path)
{
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    QByteArray salt(SaltSize, '\0');
    return file.read(salt.data(), SaltSize) ? salt : QByteArray();
}

// The keys derived so far. Whoever asks for a key first derives it while holding the lock, so a
// second asker waits for that one derivation instead of starting another.
struct KeyCache {
    QMutex mutex;
    QHash<QByteArray, QByteArray> pragmas;
};

// Never destroyed: a file read on a worker thread may still be opened while the program ends.
KeyCache& keyCache()
{
    static KeyCache* const cache = new KeyCache;
    return *cache;
}

QByteArray rawKeyPragma(const QString& password, const QByteArray& salt)
{
    KeyCache& cache = keyCache();
    const QByteArray id = password.toUtf8() + '\0' + salt;
    QMutexLocker lock(&cache.mutex);
    auto found = cache.pragmas.constFind(id);
    if (found != cache.pragmas.cend())
        return *found;
    // OpenSSL's PBKDF2 is the one SQLCipher itself uses, and twice as fast as Qt's: this is paid
    // at every start of the program.
    const QByteArray secret = password.toUtf8();
    QByteArray key(KeySize, '\0');
    PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()),
                           reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), KdfIterations,
                           KeySize, reinterpret_cast<unsigned char*>(key.data()));
    const QByteArray pragma = "PRAGMA key = \"x'" + key.toHex() + "'\";";
    cache.pragmas.insert(id, pragma);
    return pragma;
}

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
    return int(cache.pragmas.size());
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

Status Connection::fail(const QString& message)
{
    Close();
    return Status::failure(message);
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

    // A connection is used by one thread at a time (start-up's read hands its connection over
    // once the read is done), so SQLite need not lock it around every call; those locks cost a
    // tenth of a read of every keyword.
    const int flags = (ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("The file \"%1\" cannot be opened.").arg(m_path));
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);

    if (Status keyed = applyKey(target.password); !keyed)
        return fail(keyed.error());
    return checkReadable();
}

Status Connection::applyKey(const QString& password)
{
    const QByteArray salt = readSalt(m_path);
    // A file too short to hold a salt is empty; it opens as an empty database under any key.
    const QByteArray pragma = salt.isEmpty() ? passwordPragma(password) : rawKeyPragma(password, salt);
    if (sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Status::failure(QStringLiteral("The file \"%1\" cannot be unlocked.").arg(m_path));
    sqlite3_exec(m_db, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    return Status::success();
}

Status Connection::checkReadable()
{
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return Status::success();
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return fail(QStringLiteral("The file \"%1\" is in use by another program. Try again in a moment.").arg(m_path));
    // A program stopped in the middle of a change; only a connection that may write can undo it.
    if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK)
        return fail(QStringLiteral("The file \"%1\" holds a change that was interrupted. It is undone the next "
                                   "time Cardivex opens the file for writing.")
                        .arg(m_path));
    return fail(QStringLiteral("The file \"%1\" cannot be read: it is damaged, or it is not a Cardivex dictionary.")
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
