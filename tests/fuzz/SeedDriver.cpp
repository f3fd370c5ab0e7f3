// Runs a fuzz target once over every file of the corpus folders it is given: the seed test of a
// fuzz target, in a build without the fuzzer.
#include "FuzzInput.h"

#include <QDirIterator>
#include <QFile>

int main(int argc, char* argv[])
{
    int fed = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator files(QFile::decodeName(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile seed(files.next());
            if (!seed.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(seed.fileName()));
                return 1;
            }
            const QByteArray bytes = seed.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++fed;
        }
    }
    std::printf("%d seeds ran\n", fed);
    // A corpus that went missing must not pass for one that holds.
    return fed > 0 ? 0 : 1;
}
