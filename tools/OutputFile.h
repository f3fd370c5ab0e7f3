#pragma once

#include "core/common/Status.h"
#include "core/dictionary/DictionaryFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Where a command writes: the file it names, or standard output for "-". A file is written whole
// or not at all (keptfile); standard output gets the bytes only once they are whole, and a write
// that fails there, on a full disk or a closed pipe, is a failure of the command.

// `text` to the file `out`, or to standard output when there is none or it is "-".
Status WriteTextOutput(const std::optional<QString>& out, const QByteArray& text);

// A new dictionary file holding `rows` at `out`, which must not exist unless `replace`; for "-",
// the file is made in a private temporary folder first, then copied to standard output.
Status WriteDictionaryOutput(const QString& out, bool replace, const std::vector<DictionaryRow>& rows);

// Flushes what the command printed: a report that never reached standard output is a failure too.
Status FinishStandardOutput();
