#include "gui/offline/DefinitionFetcher.h"

#include "gui/offline/PageKeeper.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

// One page on its way: the engine page it loads in, and the time it has.
struct DefinitionFetcher::Fetch {
    PageToKeep page;
    std::unique_ptr<QWebEnginePage> engine;
    std::unique_ptr<QTimer> deadline;
    bool saving = false;
};

namespace {

Status failure(const PageToKeep& page, const QString& why)
{
    return Status::failure(QStringLiteral("The page %1 was not kept: %2.").arg(page.address.toDisplayString(), why));
}

} // namespace

DefinitionFetcher::DefinitionFetcher(std::shared_ptr<QWebEngineProfile> profile, QList<PageToKeep> pages,
                                     std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_profile(std::move(profile)), m_pages(std::move(pages)), m_timeout(timeout)
{
}

// The engine pages go before the profile they belong to.
DefinitionFetcher::~DefinitionFetcher() { m_fetches.clear(); }

void DefinitionFetcher::Start()
{
    for (int i = 0; i < AtATime; ++i)
        startNext();
    if (m_fetches.empty())
        emit finished();
}

void DefinitionFetcher::Stop()
{
    m_next = m_pages.size();
    m_fetches.clear();
}

QStringList DefinitionFetcher::fetching() const
{
    QStringList keywords;
    for (const auto& fetch : m_fetches)
        keywords << fetch->page.keyword;
    return keywords;
}

void DefinitionFetcher::startNext()
{
    if (m_next >= m_pages.size())
        return;
    auto fetch = std::make_unique<Fetch>();
    fetch->page = m_pages[m_next++];
    fetch->engine = std::make_unique<QWebEnginePage>(m_profile.get());
    fetch->engine->setAudioMuted(true);
    fetch->deadline = std::make_unique<QTimer>();
    fetch->deadline->setSingleShot(true);
    Fetch* started = fetch.get();
    connect(started->engine.get(), &QWebEnginePage::loadFinished, this,
            [this, started](bool ok) { loaded(started, ok); });
    connect(started->deadline.get(), &QTimer::timeout, this,
            [this, started] { end(started, failure(started->page, QStringLiteral("it did not come in time"))); });
    m_fetches.push_back(std::move(fetch));
    started->deadline->start(m_timeout);
    started->engine->load(started->page.address);
    emit progressed();
}

void DefinitionFetcher::loaded(Fetch* fetch, bool ok)
{
    // A page may finish more than once (a script that reloads it): it is saved once.
    if (fetch->saving)
        return;
    if (!ok) {
        end(fetch, failure(fetch->page, QStringLiteral("it could not be fetched")));
        return;
    }
    fetch->saving = true;
    PageKeeper::instance().Keep(*fetch->engine, fetch->page.address, fetch->page.keyword,
                                [this, fetch](const Status& kept) { end(fetch, kept); });
}

// The page's engine and timer go once the event that ended the page has been handled; the engine
// holds on to its profile until then.
void DefinitionFetcher::end(Fetch* fetch, const Status& kept)
{
    const auto found =
        std::find_if(m_fetches.begin(), m_fetches.end(), [fetch](const auto& under) { return under.get() == fetch; });
    if (found == m_fetches.end())
        return;
    const std::unique_ptr<Fetch> ended = std::move(*found);
    m_fetches.erase(found);
    ended->engine->disconnect(this);
    ended->deadline->disconnect(this);
    connect(ended->engine.get(), &QObject::destroyed, [profile = m_profile] {});
    ended->engine.release()->deleteLater();
    ended->deadline.release()->deleteLater();
    ++(kept ? m_kept : m_failed);
    startNext();
    emit progressed();
    if (m_fetches.empty())
        emit finished();
}
