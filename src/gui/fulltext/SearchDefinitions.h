#pragma once

#include "core/fulltext/SearchIndexer.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <memory>
#include <utility>

class QAction;
class QWidget;
class SearchDefinitionsDialog;

// The search inside the kept definitions, as the main window offers it: the action (menu item
// and Ctrl+Shift+F) that asks for words, the page of results in the home view, and the words
// found in a result's page once its link is followed. The index lives in the data folder and is
// written on a worker as pages are kept.
class SearchDefinitions : public QObject {
    Q_OBJECT
public:
    explicit SearchDefinitions(QWidget* window);
    ~SearchDefinitions() override;

    QAction* action() const { return m_action; }
    SearchDefinitionsDialog* Field() const { return m_field; }
    SearchIndexer& Indexer();

    // A page kept just now: its text joins the index.
    void PageKept(const IndexedPage& page);

    // Searches the index and shows the page of results in the home view, which takes the focus.
    void ShowResults(const QString& words);

private:
    void indexKeptPage(const QUrl& address, const QString& keyword);
    void rebuildFromKeptPages();
    void pageLoaded(const QString& url);

    QAction* m_action;
    SearchDefinitionsDialog* m_field;
    std::unique_ptr<SearchIndexer> m_indexer;
    // The results in view: each page's address and the words to find in it.
    QList<std::pair<QUrl, QString>> m_findTexts;
    QString m_resultsTitle;
    bool m_resultsInView = false;
    bool m_watchingHomeView = false;
};
