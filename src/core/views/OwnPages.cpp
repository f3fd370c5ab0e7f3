/*
 * Keeps a bounded list of the program's own pages, each identified by the SHA-256 digest of its
 * encoded address, together with a map from link addresses to the keywords those links display.
 * Remember, Holds and KeywordOfLink all go through find, a linear search by digest. Links are
 * passed through ComparableLink both when stored and when looked up, so the two sides compare
 * alike.
 */
#include "core/views/OwnPages.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// A page of ours is held as the digest of its address, which holds the whole page.
QByteArray digestOf(const QUrl& page) { return QCryptographicHash::hash(page.toEncoded(), QCryptographicHash::Sha256); }

} // namespace

QUrl ComparableLink(const QUrl& link)
{
    QUrl comparable = link.adjusted(QUrl::NormalizePathSegments);
    if (comparable.path().isEmpty() && !comparable.host().isEmpty())
        comparable.setPath(QStringLiteral("/"));
    return comparable;
}

QList<OwnPages::Page>::const_iterator OwnPages::find(const QUrl& page) const
{
    const QByteArray digest = digestOf(page);
    return std::find_if(m_pages.cbegin(), m_pages.cend(), [&](const Page& kept) { return kept.digest == digest; });
}

void OwnPages::Remember(const QUrl& page, const QHash<QUrl, QString>& keywordLinks)
{
    // Dropping the earlier entry before appending moves the page to the end, so the trim below
    // drops the least recently remembered page.
    if (const auto earlier = find(page); earlier != m_pages.cend())
        m_pages.erase(earlier);
    QHash<QUrl, QString> comparable;
    for (auto link = keywordLinks.cbegin(); link != keywordLinks.cend(); ++link)
        comparable.insert(ComparableLink(link.key()), link.value());
    m_pages.append({digestOf(page), comparable});
    // Each call appends one page, so removing one from the front keeps the list at Most at most.
    if (m_pages.size() > Most)
        m_pages.removeFirst();
}

bool OwnPages::Holds(const QUrl& page) const { return find(page) != m_pages.cend(); }

std::optional<QString> OwnPages::KeywordOfLink(const QUrl& page, const QUrl& link) const
{
    const auto kept = find(page);
    if (kept == m_pages.cend())
        return std::nullopt;
    const auto keyword = kept->keywordLinks.constFind(ComparableLink(link));
    if (keyword == kept->keywordLinks.cend())
        return std::nullopt;
    return *keyword;
}
