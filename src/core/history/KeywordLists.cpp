/*
 * Keeps the recent and favourite keyword lists in memory and moves them to and from files in the
 * kept-lists folder. RecentKeywords holds the newest first and is capped at Most.
 * FavouriteKeywords stays sorted without regard to case, because every insertion goes through add.
 * LoadKeywordList reads a file through keptfile with a size cap, parses it with ParseKeywordList,
 * and on a read problem or bad content renames the file aside and returns the reason.
 * SaveKeywordList writes SerializeKeywordList's bytes back.
 */
#include "core/history/KeywordLists.h"

#include "core/lookup/modDict.h"
#include "core/platform/keptfile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <utility>

RecentKeywords::RecentKeywords(QStringList keywords) : m_keywords(std::move(keywords))
{
    // removeDuplicates keeps each keyword's first, most recent place; only then is the list cut to
    // Most.
    m_keywords.removeDuplicates();
    if (m_keywords.size() > Most)
        m_keywords.resize(Most);
}

void RecentKeywords::Record(const QString& keyword)
{
    // At most one earlier copy exists, so the list grows by at most one, and dropping a single
    // last entry keeps it within Most.
    m_keywords.removeAll(keyword);
    m_keywords.prepend(keyword);
    if (m_keywords.size() > Most)
        m_keywords.removeLast();
}

FavouriteKeywords::FavouriteKeywords(const QStringList& keywords)
{
    for (const QString& keyword : keywords) {
        // Repeated keywords, and stored ones beyond Most, are dropped. Going through add sorts the
        // list even when the file was not sorted.
        if (!Contains(keyword) && m_keywords.size() < Most)
            add(keyword);
    }
}

bool FavouriteKeywords::Toggle(const QString& keyword)
{
    // A removal means the keyword was marked, so the result is false. A full list also returns
    // false, without adding.
    if (m_keywords.removeAll(keyword) > 0)
        return false;
    if (m_keywords.size() >= Most)
        return false;
    add(keyword);
    return true;
}

void FavouriteKeywords::add(const QString& keyword)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // upper_bound puts the new keyword after any that compare equal ignoring case, so "apple"
    // lands after "Apple". It needs the list already sorted by the same comparison.
    const auto place = std::upper_bound(m_keywords.begin(), m_keywords.end(), keyword, collator);
    m_keywords.insert(place, keyword);
}

std::optional<QStringList> ParseKeywordList(QByteArrayView stored, qsizetype most)
{
    QStringList keywords;
    // A single trailing newline, as SerializeKeywordList writes it, is dropped first. For "a\nb\n"
    // the loop then yields "a" (start 0) and "b" (start 2), and stops at start 4.
    if (stored.endsWith('\n'))
        stored.chop(1);
    if (stored.isEmpty())
        return keywords;
    for (qsizetype start = 0; start <= stored.size();) {
        qsizetype end = stored.indexOf('\n', start);
        if (end < 0)
            end = stored.size();
        const std::optional<QString> keyword = KeywordFromOutside(stored.sliced(start, end - start));
        // Because the count is checked before appending, keyword most+1 fails the whole list
        // instead of being cut off. With "<=" in the loop, "a\n\n" also yields an empty last line
        // for KeywordFromOutside to judge.
        if (!keyword || keywords.size() == most)
            return std::nullopt;
        keywords << *keyword;
        start = end + 1;
    }
    return keywords;
}

QByteArray SerializeKeywordList(const QStringList& keywords)
{
    QByteArray stored;
    for (const QString& keyword : keywords)
        stored += keyword.toUtf8() + '\n';
    return stored;
}

namespace {

QString overriddenFolder;

} // namespace

QString KeptListsFolder()
{
    if (!overriddenFolder.isEmpty())
        return overriddenFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("cardivex"));
}

// Returns the previous override so a test can put it back.
QString setKeptListsFolder(const QString& folder) { return std::exchange(overriddenFolder, folder); }

namespace {

// A list file never needs more than its keywords at their longest, in UTF-8.
qint64 largestFileFor(qsizetype most) { return (MostKeywordCharacters * 3 + 1) * qint64(most); }

QString setAsideName(const QString& path, int age)
{
    const QString newest = path + QStringLiteral(".damaged");
    // Age 0 gives "path.damaged", and age 2 gives "path.damaged.2".
    return age == 0 ? newest : newest + QLatin1Char('.') + QString::number(age);
}

// The newest list set aside takes the plain name, the earlier ones move one number up, and the
// oldest goes past the last.
QString setAside(const QString& path)
{
    // With MostListsSetAside 5 this moves .damaged.3 to .damaged.4, and so on down to .damaged
    // becoming .damaged.1. The results of these renames are not checked, so a name with no file
    // simply does not move.
    for (int age = MostListsSetAside - 1; age > 0; --age)
        std::rename(QFile::encodeName(setAsideName(path, age - 1)).constData(),
                    QFile::encodeName(setAsideName(path, age)).constData());
    const QString aside = setAsideName(path, 0);
    // An empty name means the file itself stayed in place, which setAsideProblem reports as "left
    // as it is".
    return std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside
                                                                                                       : QString();
}

QString setAsideProblem(const QString& path, const QString& what, const QString& why)
{
    const QString aside = setAside(path);
    if (aside.isEmpty())
        return QStringLiteral("%1 could not be read (%2) and was left as it is.").arg(what, why);
    return QStringLiteral("%1 could not be read (%2); it was set aside as %3.")
        .arg(what, why, QFileInfo(aside).fileName());
}

} // namespace

LoadedKeywords LoadKeywordList(const QString& path, const QString& what, qsizetype most)
{
    const keptfile::Contents stored = keptfile::Read(path, largestFileFor(most));
    // A missing file is tested before any problem, so it gives an empty list with no message.
    if (stored.missing)
        return {};
    if (!stored.problem.isEmpty())
        return {{}, setAsideProblem(path, what, stored.problem)};
    const std::optional<QStringList> keywords = ParseKeywordList(stored.bytes, most);
    if (!keywords)
        return {{}, setAsideProblem(path, what, QStringLiteral("damaged"))};
    return {*keywords, {}};
}

Status SaveKeywordList(const QString& path, const QStringList& keywords)
{
    return keptfile::Write(path, SerializeKeywordList(keywords));
}

Status SecureKeptListsFolder()
{
    const QString folder = KeptListsFolder();
    // A failed check, or a folder that does not exist yet, returns the check's status without
    // narrowing.
    if (Status checked = keptfile::CheckFolder(folder); !checked || !QFileInfo::exists(folder))
        return checked;
    // The folder is safe; narrowing it only keeps others from reading. One that cannot be narrowed
    // (on a read-only disk) is still used, and a save into it says why it fails.
    [[maybe_unused]] const Status narrowed = keptfile::PrepareFolder(folder);
    return Status::success();
}
