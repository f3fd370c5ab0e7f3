#include "gui/fulltext/SearchDefinitions.h"

#include "core/dictionary/modDB.h"
#include "core/fulltext/KeptPagesToIndex.h"
#include "core/fulltext/SearchResultsPage.h"
#include "core/history/KeywordLists.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/offline/KeptPages.h"
#include "core/views/TermPage.h"
#include "gui/fulltext/SearchDefinitionsDialog.h"
#include "gui/offline/PageKeeper.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/forms.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"

#include <QAction>
#include <QWidget>

namespace {

// As many as a reader goes through; the page says how many more hold the words.
constexpr int MostResults = 20;

bool isWebPage(const QUrl& url)
{
    return url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https");
}

} // namespace

SearchDefinitions::SearchDefinitions(QWidget* window)
    : QObject(window), m_action(new QAction(QStringLiteral("Search &Definitions\u2026"), window)),
      m_field(new SearchDefinitionsDialog(window))
{
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, m_field, &SearchDefinitionsDialog::Ask);
    connect(m_field, &SearchDefinitionsDialog::searchRequested, this, &SearchDefinitions::ShowResults);
    connect(&PageKeeper::instance(), &PageKeeper::pageKept, this, &SearchDefinitions::indexKeptPage);
}

SearchDefinitions::~SearchDefinitions() = default;

// Made on first use, in the data folder of that moment.
SearchIndexer& SearchDefinitions::Indexer()
{
    if (!m_indexer) {
        m_indexer = std::make_unique<SearchIndexer>(KeptListsFolder() + QStringLiteral("/search"));
        connect(m_indexer.get(), &SearchIndexer::failed, this, [](const QString& message) { Announce(message); });
        connect(m_indexer.get(), &SearchIndexer::rebuilt, this,
                [] { Announce(QStringLiteral("The search index has been rebuilt from the kept definitions.")); });
    }
    return *m_indexer;
}

void SearchDefinitions::PageKept(const IndexedPage& page) { Indexer().Add(page); }

void SearchDefinitions::indexKeptPage(const QUrl& address, const QString& keyword)
{
    if (std::optional<IndexedPage> page = KeptPageToIndex(address, keyword))
        PageKept(*page);
}

// The kept pages are read on the indexer's worker; which keyword leads to each, from the
// dictionary as it is now.
void SearchDefinitions::rebuildFromKeptPages()
{
    if (Indexer().Rebuilding())
        return;
    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    if (!dictionary.Current(DataFilePath(), index))
        return;
    Indexer().Rebuild([index] { return KeptPagesToIndex(*index); });
}

void SearchDefinitions::ShowResults(const QString& words)
{
    const SearchOutcome outcome = Indexer().Index().Search(words, MostResults);
    // A damaged index is made anew, and so is a missing one: pages may have been kept before it was.
    if (outcome.damaged || !Indexer().Index().Exists())
        rebuildFromKeptPages();
    m_findTexts.clear();
    for (const SearchResult& result : outcome.results)
        m_findTexts.append({QUrl(result.address), result.findText});
    m_resultsTitle = SearchResultsTitle(words);

    frmMain& home = forms::form<frmMain>();
    if (!std::exchange(m_watchingHomeView, true))
        connect(home.WB, &WebBrowser::DocumentComplete, this, &SearchDefinitions::pageLoaded);
    home.showOwnPageHere(SearchResultsPage(words, outcome, home.WB->OwnPageColours()));
    // A page of ours loads at no address, which the pane does not announce.
    Announce(SearchResultsNews(words, outcome));
    BringHomeViewForward();
    home.WB->setFocus(Qt::OtherFocusReason); // where Tab reaches the results' links
}

// A page that loads just after the results: when the user followed one of their links, the
// words are found in it as the find bar finds them. Our own pages load at no web address.
void SearchDefinitions::pageLoaded(const QString& url)
{
    WebBrowser* pane = forms::form<frmMain>().WB;
    const QUrl loaded(url);
    if (!isWebPage(loaded) && !IsKeptPageFile(loaded)) {
        m_resultsInView = pane->LocationName() == m_resultsTitle;
        return;
    }
    if (!std::exchange(m_resultsInView, false))
        return;
    for (const auto& [address, words] : m_findTexts)
        if ((address == loaded || QUrl::fromLocalFile(KeptPagePath(address)) == loaded) && !words.isEmpty())
            pane->FindText(words);
}
