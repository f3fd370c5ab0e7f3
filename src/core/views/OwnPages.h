#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The pages of ours a pane has shown, known by the data: address the engine loads each at, and the
// keywords their links display. Back and Forward may return to these pages, and to no other data:
// address: a page from the web never opens one of its own making.
class OwnPages {
public:
    // The most pages remembered: more than the engine keeps in a pane's history.
    static constexpr qsizetype Most = 256;

    // `page` is a page of ours; following one of its links to an address of `keywordLinks`
    // displays that address's keyword. Remembered again, a page becomes the newest.
    void Remember(const QUrl& page, const QHash<QUrl, QString>& keywordLinks = {});
    bool Holds(const QUrl& page) const;
    // The keyword that the link to `link` displays on `page`, a page of ours.
    std::optional<QString> KeywordOfLink(const QUrl& page, const QUrl& link) const;

private:
    struct Page {
        QByteArray digest;
        QHash<QUrl, QString> keywordLinks;
    };
    QList<Page>::const_iterator find(const QUrl& page) const;

    QList<Page> m_pages; // the oldest first
};

// How a link's address is compared: the engine reports a web address with an empty path as "/".
QUrl ComparableLink(const QUrl& link);
