/*
 * Temporary places and data for the tests. TempAppDir and TempInstallation write dictionary files
 * into their own folders and end the run with qFatal when a file cannot be written or read.
 * TempInstallation points both XDG data variables under its root, so the installed file and the
 * user's copy are looked for there. EnvironmentVariable sets a variable for its lifetime and puts
 * back the value it had, or unsets it. leaveInterruptedChange leaves a database with the journal
 * of an unfinished transaction.
 */
#include "support/Fixtures.h"

#include "core/lookup/KeywordIndex.h"
#include "core/platform/runtime.h"
#include "core/platform/settings.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TempAppDir::TempAppDir() : m_directory(m_dir.path()) {}

QString TempAppDir::dictionaryPath() const { return m_dir.filePath(DataFileName); }

void TempAppDir::writeDictionary(const std::vector<DictionaryRow>& rows, FileLayout layout) const
{
    // Set over whatever layout the caller passes.
    layout.replace = true;
    const Status written = CreateDictionaryFile(dictionaryPath(), rows, layout);
    if (!written)
        qFatal("cannot write the test dictionary: %s", qPrintable(written.error()));
}

std::vector<DictionaryRow> TempAppDir::readDictionary() const
{
    std::vector<DictionaryRow> rows;
    const Status read = ReadDictionaryFile(dictionaryPath(), rows);
    if (!read)
        qFatal("cannot read the test dictionary: %s", qPrintable(read.error()));
    return rows;
}

std::vector<DictionaryRow> rowsWithKeys(const QStringList& keys)
{
    std::vector<DictionaryRow> rows;
    // Row i gets key i and the address ending in i: keys {"A", "B"} give .../0 and .../1, with an
    // empty third field.
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows.push_back({keys[i], QStringLiteral("https://example.org/%1").arg(i), QString()});
    return rows;
}

QStringList keywordsOf(const KeywordIndex& index, const std::vector<int>& rows)
{
    QStringList keywords;
    for (int row : rows)
        keywords << index.keyword(row);
    return keywords;
}

namespace {

void writeDictionaryAt(const QString& path, const std::vector<DictionaryRow>& rows)
{
    FileLayout layout;
    layout.replace = true;
    // The parent folders are made first; if that fails, the path itself is the error.
    const Status written =
        QDir().mkpath(QFileInfo(path).path()) ? CreateDictionaryFile(path, rows, layout) : Status::failure(path);
    if (!written)
        qFatal("cannot write the test dictionary: %s", qPrintable(written.error()));
}

} // namespace

// The variables are set in the member initializers, so every path below resolves under the root
// until the members restore the old values.
TempInstallation::TempInstallation()
    : m_dataDirs("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath("usr/share"))),
      m_dataHome("XDG_DATA_HOME", QFile::encodeName(m_root.filePath("home/.local/share")))
{
}

QString TempInstallation::installedPath() const { return m_root.filePath("usr/share/cardivex/") + DataFileName; }

QString TempInstallation::userCopyPath() const { return m_root.filePath("home/.local/share/cardivex/") + DataFileName; }

void TempInstallation::writeInstalled(const std::vector<DictionaryRow>& rows) const
{
    writeDictionaryAt(installedPath(), rows);
}

void TempInstallation::writeUserCopy(const std::vector<DictionaryRow>& rows) const
{
    writeDictionaryAt(userCopyPath(), rows);
}

TempSettings::TempSettings() : m_directory(m_dir.path()) {}

namespace {

// A missing or null value unsets the variable, so one that was unset before is removed again
// rather than set to empty.
void setVariable(const char* name, const std::optional<QByteArray>& value)
{
    if (value && !value->isNull())
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

EnvironmentVariable::EnvironmentVariable(const char* name, const QByteArray& value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_before = qgetenv(name);
    setVariable(name, value);
}

EnvironmentVariable::~EnvironmentVariable() { setVariable(m_name, m_before); }

void leaveInterruptedChange(const QString& path)
{
    const QString journal = path + "-journal";
    const QString kept = path + "-kept";
    // A change larger than the page cache spills into the file, which first makes the journal
    // whole: only such a journal is taken for an interrupted change.
    {
        std::unique_ptr<Connection> writer;
        QVERIFY(OpenConnection(writer, path));
        // With a cache of one page, the roughly 16000-character row spills into the file while the
        // transaction is still open.
        QCOMPARE(sqlite3_exec(writer->handle(),
                              "PRAGMA cache_size = 1; BEGIN; "
                              "INSERT INTO tarot VALUES ('Half', hex(randomblob(8000)), NULL);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The journal is copied before the rollback removes it.
        QVERIFY(QFile::copy(journal, kept));
        writer->RollbackTrans();
    }
    // This runs after the connection is closed at the end of the block, so the copy comes back as
    // the journal of an unfinished change.
    QVERIFY(QFile::rename(kept, journal));
}
