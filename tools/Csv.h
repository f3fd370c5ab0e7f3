#pragma once

#include "core/common/Status.h"
#include "core/dictionary/DictionaryFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// CSV as RFC 4180 describes it: comma-separated fields, quoted fields that may hold commas, doubled
// quotes and line breaks, CRLF or LF line ends, text in UTF-8 with or without a byte order mark.
//
// A field that is empty and unquoted is absent (std::nullopt); a quoted empty field ("") is an empty
// text. That keeps a database NULL apart from an empty text, so a dump made back into a file gives
// the same rows.
using CsvField = std::optional<QString>;

struct CsvRecord {
    int line = 0; // the line the record starts on, counting from 1
    std::vector<CsvField> fields;
};

// Splits `text` into records. Blank lines are skipped. Fails on text that is not UTF-8 and on
// misplaced or unbalanced quotes, naming the line.
Status ParseCsvRecords(const QByteArray& text, std::vector<CsvRecord>& records);

// Reads dictionary rows from CSV whose header names the columns Key and Link, and optionally Names,
// in any order. Fails on an unknown, repeated or missing column and on a row whose field count
// differs from the header's.
Status ParseDictionaryCsv(const QByteArray& text, std::vector<DictionaryRow>& rows);

// The rows as CSV with the header Key,Link,Names, one LF-ended line per row; a field is quoted only
// when it must be.
QByteArray WriteDictionaryCsv(const std::vector<DictionaryRow>& rows);

// Any table as CSV: the header, then one LF-ended line per row, written as WriteDictionaryCsv does.
QByteArray WriteCsv(const QStringList& header, const std::vector<std::vector<CsvField>>& rows);
