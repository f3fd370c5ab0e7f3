// The Access reader on any bytes: the header checks, then what cardivex-dict import and
// dump --table read, through libmdb. Whatever the bytes, it reads or refuses without harm; the
// program itself runs this reader only in a child process, so a fault found here would cost it an
// update file, not its window.
#include "core/access/AccessFile.h"
#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <tuple>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    AccessHeader header;
    std::ignore = ReadAccessHeader(bytes, header);

    // libmdb reads files by path.
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_access_%1.mdb").arg(getpid()));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    std::vector<DictionaryRow> rows;
    std::ignore = ReadAccessDictionary(path, rows);
    QStringList tables;
    if (ListAccessTables(path, tables)) {
        for (const QString& name : tables) {
            AccessTable table;
            if (ReadAccessTable(path, name, table)) {
                for (const auto& row : table.rows)
                    FUZZ_CHECK(row.size() == size_t(table.columns.size()));
            }
        }
    }
    return 0;
}
