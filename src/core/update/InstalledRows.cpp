#include "core/update/InstalledRows.h"

#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/InstalledRecord.h"
#include "core/update/DictionaryMerge.h"

#include <QFile>

namespace {

InstalledRowsOutcome problem(const QString& why) { return {0, why}; }

QString cameIn(int added)
{
    return added == 1 ? QStringLiteral("1 keyword came in with the installed dictionary")
                      : QStringLiteral("%1 keywords came in with the installed dictionary").arg(added);
}

} // namespace

// The installed file is small (14 KB as shipped): reading and hashing it whole takes about 0.1 ms,
// so it is hashed at every start rather than trusted by its size and time, which a copy that
// keeps the time (cp -p) fools. A file of some megabytes would cost some 10 ms a megabyte.
InstalledRowsOutcome BringInInstalledRows(const DictionaryPlaces& places)
{
    if (ChooseDataFile(places) != places.userCopy)
        return {};
    QFile installed(InstalledDictionary(places));
    if (!installed.open(QIODevice::ReadOnly))
        return problem(QStringLiteral("The installed dictionary %1 cannot be read: %2")
                           .arg(installed.fileName(), installed.errorString()));
    const InstalledStamp stamp = StampOf(installed.readAll());
    if (ReadInstalledRecord(places.userCopy) == stamp)
        return {};
    const MergeResult merged = MergeInstalledDictionary(installed.fileName(), places.userCopy);
    if (merged.outcome != MergeOutcome::Merged)
        return problem(QStringLiteral("The keywords of the installed dictionary did not come in; yours are as they "
                                      "were. %1")
                           .arg(merged.error));
    if (Status recorded = WriteInstalledRecord(places.userCopy, stamp); !recorded)
        return {merged.added, QStringLiteral("What the installed dictionary is now cannot be recorded beside your "
                                             "copy, so the next start compares their rows again. %1")
                                  .arg(recorded.error())};
    return {merged.added, QString()};
}

QString InstalledRowsNews(const InstalledRowsOutcome& outcome)
{
    if (outcome.added == 0)
        return outcome.problem;
    if (outcome.problem.isEmpty())
        return cameIn(outcome.added);
    return cameIn(outcome.added) + QStringLiteral(". ") + outcome.problem;
}
