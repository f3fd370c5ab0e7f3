#pragma once

#include "dictionary/Recordset.h"
#include "dictionary/Status.h"
#include "dictionary/modDB.h"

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
