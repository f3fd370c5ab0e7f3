#pragma once

#include "core/common/Status.h"

#include <QString>

struct sqlite3;

// Cursor location of a client-side cursor: the whole result is loaded when a recordset opens.
constexpr int adUseClient = 3;

// A connection to one password-protected dictionary file, described by a connection string
// of the form "UID=;PWD=<password>;DBQ=<path>". The path runs from "DBQ=" to the end of the
// string, so it may hold ';' and spaces. A missing file is never created.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString ConnectionString;
    int CursorLocation = 0;
    bool ReadOnly = false;

    Status Open();
    void Close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    Status BeginTrans();
    Status CommitTrans();
    void RollbackTrans();
    // PRAGMA data_version: it changes when another connection, of this program or any other,
    // commits to the file. -1 when it cannot be read.
    qint64 DataVersion() const;

    sqlite3* handle() const { return m_db; }

private:
    // How an attempt to open the file under one key ended.
    enum class Opening { Readable, CannotOpen, CannotUnlock, InUse, Interrupted, Unreadable };

    Opening openKeyed(const QString& password);
    Opening openUnder(const QByteArray& keyPragma);
    Opening firstRead() const;
    Opening closedFor(Opening opening);
    Status outcome(Opening opening) const;

    sqlite3* m_db = nullptr;
    QString m_path;
};

// The password and the path that a connection string names.
struct ConnectionTarget {
    QString password;
    QString path;
};
ConnectionTarget ParseConnectionString(const QString& connectionString);

// How many keys this program has derived from a password and a file's salt. Each file's key is
// derived once, however often the file is opened, and not at all when an earlier run stored it;
// tests hold the program to that.
int DerivedKeyCount();
