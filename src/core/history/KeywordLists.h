#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The keywords a user looked up last, most recent first, each once.
class RecentKeywords {
public:
    static constexpr qsizetype Most = 200;

    explicit RecentKeywords(QStringList keywords = {});
    // `keyword` goes first; an earlier look-up of it goes, and the oldest past Most.
    void Record(const QString& keyword);
    void Clear() { m_keywords.clear(); }
    const QStringList& keywords() const { return m_keywords; }

private:
    QStringList m_keywords;
};

// The keywords a user marked, kept A to Z, letter case aside.
class FavouriteKeywords {
public:
    static constexpr qsizetype Most = 10000;

    explicit FavouriteKeywords(const QStringList& keywords = {});
    // Marks `keyword`, or unmarks it when it is marked; true when it is marked afterwards.
    bool Toggle(const QString& keyword);
    bool Contains(const QString& keyword) const { return m_keywords.contains(keyword); }
    const QStringList& keywords() const { return m_keywords; }

private:
    void add(const QString& keyword);

    QStringList m_keywords;
};

// A keyword list as it is stored between starts: UTF-8, one keyword a line. Nothing when the
// bytes are not such a list of at most `most` keywords, each one KeywordFromOutside takes.
std::optional<QStringList> ParseKeywordList(QByteArrayView stored, qsizetype most);
QByteArray SerializeKeywordList(const QStringList& keywords);

// The folder of the lists kept between starts: cardivex in the user's data folder.
QString KeptListsFolder();
// Stands in for that folder (for tests); an empty one restores it. Returns the one replaced.
QString setKeptListsFolder(const QString& folder);

// Refuses a folder of the lists that anyone else could change; the failure names the folder and
// why. A folder an older version left readable by all is narrowed to the user alone, with the
// files in it. Each save makes the folder for the user alone when it is missing.
[[nodiscard]] Status SecureKeptListsFolder();

// How many damaged lists of each name are kept set aside, the newest first.
constexpr int MostListsSetAside = 5;

// A list read from its file. `problem` says, for the status bar, why the file gave nothing: a
// file that is damaged, too large, unreadable or not a plain file is set aside (renamed to end in
// ".damaged", an earlier one moving on to ".damaged.1" and so on, the oldest dropped past
// MostListsSetAside) so that the next save starts afresh and the user can still look at it. A
// missing file is an empty list, no problem.
struct LoadedKeywords {
    QStringList keywords;
    QString problem;
};
LoadedKeywords LoadKeywordList(const QString& path, const QString& what, qsizetype most);
// Writes the list whole or not at all, for the user alone: a crash or a full disk never leaves
// half a file, and the failure says where and why.
[[nodiscard]] Status SaveKeywordList(const QString& path, const QStringList& keywords);
