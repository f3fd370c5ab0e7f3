#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class KeywordPanel;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// Keeps each definition the home view shows online for reading offline, once it has loaded, and
// again when its copy is older than KeptPageFreshDays. A definition is the page of a keyword's Link
// that the keyword panel displayed; the maker's pages and the pages reached by links are not kept.
class KeptAsRead : public QObject {
    Q_OBJECT
public:
    KeptAsRead(KeywordPanel* panel, QObject* parent);

private:
    void keywordDisplayed(const QString& keyword);
    void watchHomeView();
    void pageLoaded(const QWebEngineLoadingInfo& loading);

    // The address the panel last asked the home view for, and the keyword of each Link displayed,
    // by the Link as the store knows it.
    QString m_requested;
    QHash<QString, QString> m_keywordOf;
    QPointer<QWebEnginePage> m_watched;
};
