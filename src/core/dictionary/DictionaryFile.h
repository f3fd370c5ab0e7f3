#pragma once

#include "core/common/Status.h"
#include "core/dictionary/modDB.h"
#include "core/dictionary/Recordset.h"

#include <QString>
#include <QStringList>
#include <vector>

// One row of table tarot.
struct DictionaryRow {
    Recordset::Value Key;
    Recordset::Value Link;
    Recordset::Value Names;
    bool operator==(const DictionaryRow&) const = default;
};

// How a new file is laid out. The defaults make a dictionary or update file; the others exist
// to make files the program must refuse.
struct FileLayout {
    QString table = QStringLiteral("tarot");
    QStringList columns = {QStringLiteral("Key"), QStringLiteral("Link"), QStringLiteral("Names")};
    QString password = DictionaryPassword;
    bool replace = false; // overwrite an existing file
};

// Writes a new password-protected file holding `rows` in their order, in one transaction.
Status CreateDictionaryFile(const QString& path, const std::vector<DictionaryRow>& rows, const FileLayout& layout = {});

// Reads every row of table tarot in table order.
Status ReadDictionaryFile(const QString& path, std::vector<DictionaryRow>& rows);

// Where the dictionary may lie. A program run from its build tree or from a folder of its own
// keeps tarot.dll beside it; an installed program has a read-only copy under <prefix>/share and
// reads and updates the user's own copy in the user's data folder.
struct DictionaryPlaces {
    QString besideProgram; // the application directory, "/", "tarot.dll"
    QStringList installed; // the installed copies, the first found wins
    QString userCopy;      // the user's own copy
};

// The places for the running program: beside it, under the share folder of its prefix and of
// every folder in XDG_DATA_DIRS, and in the user's XDG data folder.
DictionaryPlaces CurrentDictionaryPlaces();

// The installed copy that exists, or the empty text when there is none.
QString InstalledDictionary(const DictionaryPlaces& places);

// The file every reader and the update use: the one beside the program when it is there, the
// user's copy when the program is installed, else the one beside the program (which start-up
// reports missing).
QString ChooseDataFile(const DictionaryPlaces& places);

// Gives an installed program's user a copy of the installed dictionary when there is none yet.
// The copy appears in one step, so a crash never leaves half a file behind, and is recorded as
// having met the installed file it was made from (see InstalledRecord.h).
Status PrepareUserCopy(const DictionaryPlaces& places);
