#pragma once

#include "core/fulltext/SearchIndex.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes the search index on a worker thread of its own, so that keeping a page or rebuilding
// never holds up the window. Pages added meanwhile are written together; the signals come on
// the thread that made the indexer.
class SearchIndexer : public QObject {
    Q_OBJECT
public:
    // Reads the kept pages' texts; it runs on the worker.
    using KeptPages = std::function<QList<IndexedPage>()>;

    explicit SearchIndexer(const QString& folder, QObject* parent = nullptr);
    // Writes the pages added and not yet written, and leaves a rebuild unfinished: the old index
    // stays, so the program ends at once.
    ~SearchIndexer() override;

    const SearchIndex& Index() const { return m_index; }
    void Add(const IndexedPage& page);
    void Rebuild(KeptPages keptPages);
    bool Rebuilding() const;
    // Returns once nothing waits and nothing is being written.
    void WaitUntilIdle();

signals:
    void failed(const QString& message);
    void rebuilt(qsizetype pages);

private:
    struct Work {
        QList<IndexedPage> added;
        KeptPages rebuild;
    };
    void run();
    Work nextWork();
    void finishWork();

    SearchIndex m_index;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<IndexedPage> m_added;
    KeptPages m_rebuild;
    bool m_rebuilding = false;
    bool m_working = false;
    std::atomic<bool> m_stopping = false;
    std::thread m_worker;
};
