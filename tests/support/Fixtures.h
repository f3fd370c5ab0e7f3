#pragma once

#include "core/common/SiteAddresses.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/history/KeywordLists.h"
#include "core/platform/connectivity.h"
#include "core/platform/runtime.h"
#include "core/platform/settings.h"
#include "support/Seam.h"
#include "support/TempCacheFolder.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

class KeywordIndex;

// The program's test seams that need no window, each as a guard that puts the real one back.
using FakeConnectivity = Seam<&connectivity::setHandler>;
using FakeToday = Seam<&runtime::setToday>;
using FakeApplicationDirectory = Seam<&runtime::setApplicationDirectory>;
using FakeSiteAddresses = Seam<&setSiteAddresses>;
using FakeSettingsFolder = Seam<&settings::setDirectory>;
using FakeKeptListsFolder = Seam<&setKeptListsFolder>;
// FakeDerivedKeyFolder is in support/TempCacheFolder.h, which the benchmarks share.

// A temporary application directory for one test: the program looks for tarot.dll there.
class TempAppDir {
public:
    TempAppDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString dictionaryPath() const;

    // Writes tarot.dll with these rows (replacing an earlier one).
    void writeDictionary(const std::vector<DictionaryRow>& rows, FileLayout layout = {}) const;
    std::vector<DictionaryRow> readDictionary() const;

private:
    QTemporaryDir m_dir;
    FakeApplicationDirectory m_directory;
};

// Leaves a journal beside the file at `path` as a program stopped in the middle of a change would.
void leaveInterruptedChange(const QString& path);

// Rows with the given keywords, each linked to "https://example.org/<n>".
std::vector<DictionaryRow> rowsWithKeys(const QStringList& keys);
// The keywords of `rows` of an index, in their order.
QStringList keywordsOf(const KeywordIndex& index, const std::vector<int>& rows);

// An environment variable set for one test (unset, for a null value), as it was afterwards.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_before;
};

// An installed program for one test: nothing beside it, the installed dictionary found through
// XDG_DATA_DIRS and the user's copy in XDG_DATA_HOME, both under a temporary folder.
class TempInstallation {
public:
    TempInstallation();
    QString installedPath() const;
    QString userCopyPath() const;
    // Write the file whole, replacing an earlier one.
    void writeInstalled(const std::vector<DictionaryRow>& rows) const;
    void writeUserCopy(const std::vector<DictionaryRow>& rows) const;

private:
    QTemporaryDir m_root;
    TempAppDir m_program;
    EnvironmentVariable m_dataDirs;
    EnvironmentVariable m_dataHome;
};

// A temporary settings folder for one test, so that no test reads or writes the user's settings.
class TempSettings {
public:
    TempSettings();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    FakeSettingsFolder m_directory;
};
