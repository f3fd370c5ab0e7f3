#pragma once

#include "core/common/Status.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class QWebEnginePage;

// Keeps the page an engine page has loaded as the kept copy of a keyword's Link: the engine saves
// it, whole with its pictures and styles, to a staged file, which takes the old copy's place once
// it is checked.
class PageKeeper : public QObject {
    Q_OBJECT
public:
    static PageKeeper& instance();

    using Done = std::function<void(const Status& kept)>;
    // Saves the page in `page`, which `address` (the Link of `keyword`) led to. `done` hears how it
    // ended, unless `page` goes first, which abandons the save. While a page is being saved, a
    // second save of it is not begun.
    void Keep(QWebEnginePage& page, const QUrl& address, const QString& keyword, const Done& done);

signals:
    // A page has been kept: the search of the definitions may read it.
    void pageKept(const QUrl& address, const QString& keyword, const QString& filePath);

private:
    QSet<const QWebEnginePage*> m_saving;
};
