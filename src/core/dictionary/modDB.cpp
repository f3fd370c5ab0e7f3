/*
 * Opens a dictionary file in two steps: a connection made from the path and the dictionary
 * password, then a recordset over a query on that connection. OpenDictionary chains the two for
 * readers and writers. CheckDictionary runs the same pair with a columns-only query, to learn
 * whether the file and its table open.
 */
#include "core/dictionary/modDB.h"

#include "core/dictionary/DictionaryFile.h"

QString DataFilePathIn(const QString& folder) { return folder + QLatin1Char('/') + DataFileName; }

QString DataFilePath() { return ChooseDataFile(CurrentDictionaryPlaces()); }

Status OpenConnection(std::unique_ptr<Connection>& connection, const QString& path, OpenMode mode)
{
    connection = std::make_unique<Connection>();
    // The connection string carries an empty user, the dictionary password and the file path.
    connection->ConnectionString = QStringLiteral("UID=;PWD=") + DictionaryPassword + QStringLiteral(";DBQ=") + path;
    connection->CursorLocation = adUseClient;
    connection->ReadOnly = mode == OpenMode::ReadOnly;
    return connection->Open();
}

Status OpenRecordset(std::unique_ptr<Recordset>& recordset, Connection& connection, const QString& query)
{
    recordset = std::make_unique<Recordset>();
    return recordset->Open(query, connection, adOpenKeyset, adLockOptimistic, adCmdText);
}

Status OpenDictionary(Dictionary& dictionary, const QString& path, OpenMode mode)
{
    // When the connection fails, dictionary.rows is left as it was and the open's error is
    // returned.
    if (Status opened = OpenConnection(dictionary.connection, path, mode); !opened)
        return opened;
    return OpenRecordset(dictionary.rows, *dictionary.connection, DictionaryQuery);
}

Status CheckDictionary(const QString& path)
{
    std::unique_ptr<Connection> connection;
    if (Status opened = OpenConnection(connection, path); !opened)
        return opened;
    // Declared after the connection, so it is destroyed before the connection it points at; both
    // go when the check returns.
    std::unique_ptr<Recordset> noRows;
    return OpenRecordset(noRows, *connection, ColumnsOnlyQuery);
}
