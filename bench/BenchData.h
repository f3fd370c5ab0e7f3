#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// The dictionaries the benchmarks share: one a size, made by cardivex-dict on first use and kept
// under build/bench-data, so every run and every benchmark reads the same files.

inline QString KeywordOf(int row) { return QStringLiteral("Keyword number %1 of the deck").arg(row); }

// The folder that holds tarot.dll with `size` keywords.
inline QString BenchDictionaryFolder(int size)
{
    const QDir folder(QStringLiteral(BENCH_DATA_DIR "/%1").arg(size));
    const QString dictionary = folder.filePath(QStringLiteral("tarot.dll"));
    if (QFile::exists(dictionary))
        return folder.path();
    folder.mkpath(QStringLiteral("."));
    QFile csv(folder.filePath(QStringLiteral("tarot.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        return {};
    csv.write("Key,Link\n");
    for (int row = 0; row < size; ++row)
        csv.write((KeywordOf(row) + QStringLiteral(",about:blank#%1\n").arg(row)).toUtf8());
    csv.close();
    // The tool warns about every Link that is no web address; these are so on purpose, and
    // open nothing when displayed.
    QProcess tool;
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral(CARDIVEX_DICT), {QStringLiteral("make"), csv.fileName(), dictionary});
    tool.waitForFinished(-1);
    csv.remove();
    return folder.path();
}
