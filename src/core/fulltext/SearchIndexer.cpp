/*
 * Runs the search index's writes on one worker thread, fed through state guarded by one lock.
 * Callers queue added pages or a rebuild and signal a single condition variable. The worker takes
 * its next work under the lock, writes it with the lock released, then clears m_working and
 * signals again, which is what WaitUntilIdle waits on.
 */
#include "core/fulltext/SearchIndexer.h"

SearchIndexer::SearchIndexer(const QString& folder, QObject* parent)
    : QObject(parent), m_index(folder), m_worker([this] { run(); })
{
}

SearchIndexer::~SearchIndexer()
{
    {
        const std::lock_guard hold(m_lock);
        // Set under the lock, so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        m_stopping = true;
    }
    // notify_all, since the worker and any WaitUntilIdle callers wait on the same condition.
    m_changed.notify_all();
    m_worker.join();
}

void SearchIndexer::Add(const IndexedPage& page)
{
    {
        const std::lock_guard hold(m_lock);
        m_added.append(page);
    }
    m_changed.notify_all();
}

void SearchIndexer::Rebuild(KeptPages keptPages)
{
    {
        const std::lock_guard hold(m_lock);
        // A rebuild requested before the worker takes the earlier one replaces it.
        m_rebuild = std::move(keptPages);
        m_rebuilding = true;
    }
    m_changed.notify_all();
}

bool SearchIndexer::Rebuilding() const
{
    const std::lock_guard hold(m_lock);
    return m_rebuilding;
}

void SearchIndexer::WaitUntilIdle()
{
    std::unique_lock hold(m_lock);
    m_changed.wait(hold, [this] { return !m_working && m_added.isEmpty() && !m_rebuild; });
}

// A rebuild goes first: it reads every kept page, those added meanwhile among them. At the end,
// only pages added are still written.
SearchIndexer::Work SearchIndexer::nextWork()
{
    std::unique_lock hold(m_lock);
    m_changed.wait(hold, [this] { return m_stopping || !m_added.isEmpty() || m_rebuild; });
    m_working = true;
    // On stopping, a pending rebuild is dropped but added pages are still written; the next call
    // then returns empty work and run ends.
    if (m_rebuild && !m_stopping) {
        // The rebuild reads every kept page, so pages queued before it would only be written
        // twice.
        m_added.clear();
        return {{}, std::exchange(m_rebuild, nullptr)};
    }
    return {std::exchange(m_added, {}), nullptr};
}

void SearchIndexer::finishWork()
{
    {
        const std::lock_guard hold(m_lock);
        m_working = false;
        // m_rebuilding stays true while another rebuild requested meanwhile still waits.
        if (!m_rebuild)
            m_rebuilding = false;
    }
    m_changed.notify_all();
}

void SearchIndexer::run()
{
    for (;;) {
        Work work = nextWork();
        if (!work.rebuild && work.added.isEmpty())
            return;
        if (work.rebuild) {
            // The page list is read here on the worker thread, with the lock released.
            const QList<IndexedPage> pages = work.rebuild();
            // Passing m_stopping lets the destructor cut a rebuild short between pages.
            if (Status built = m_index.Rebuild(pages, &m_stopping); built)
                emit rebuilt(pages.size());
            else if (!m_stopping) // a rebuild left at the end is no failure
                emit failed(built.error());
        } else if (Status added = m_index.AddPages(work.added); !added) {
            emit failed(added.error());
        }
        finishWork();
    }
}
