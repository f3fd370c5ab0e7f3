// The Access reader on any bytes: the header checks, then what cardivex-dict import and
// dump --table read, through libmdb. Whatever the bytes, it reads or refuses without harm; the
// program itself runs this reader only in a child process, so a fault found here would cost it an
// update file, not its window.
#include "core/access/AccessFile.h"
#include "FuzzInput.h"

#include <sys/mman.h>
#include <tuple>
#include <unistd.h>

namespace {

// libmdb reads files by path. The input lives in a file in memory, named by its path under
// /proc, so no fuzzing job leaves a file behind, however it ends.
int inputFile()
{
    static const int descriptor = memfd_create("fuzz_access", MFD_CLOEXEC);
    return descriptor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    AccessHeader header;
    std::ignore = ReadAccessHeader(bytes, header);

    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(inputFile());
    FUZZ_CHECK(inputFile() >= 0 && ftruncate(inputFile(), 0) == 0 &&
               pwrite(inputFile(), data, size, 0) == ssize_t(size));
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
