// Merges an update file into a dictionary file in a process of its own, so that a test can
// kill it part-way through: merge_runner <update file> <dictionary file>.
#include "core/update/DictionaryMerge.h"

#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: merge_runner <update file> <dictionary file>\n");
        return 2;
    }
    const MergeResult result = MergeUpdateFile(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
    std::printf("outcome %d added %d skipped %d\n", int(result.outcome), result.added, result.skipped);
    return result.outcome == MergeOutcome::Merged ? 0 : 1;
}
