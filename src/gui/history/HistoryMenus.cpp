#include "gui/history/HistoryMenus.h"

#include "gui/platform/Announcer.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString HistoryFile = QStringLiteral("history");
const QString FavouritesFile = QStringLiteral("favourites");

QString keptListPath(const QString& name) { return QDir(KeptListsFolder()).filePath(name); }

// A keyword as a menu entry's text: an ampersand in it is shown, not taken for a mnemonic.
QString entryText(const QString& keyword)
{
    QString text = keyword;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

HistoryMenus::HistoryMenus(QMenuBar* bar, QAction* before, QObject* parent) : QObject(parent)
{
    // Alt+O and Alt+A: no other entry of the window uses them.
    mnuHistory = new QMenu(QStringLiteral("Hist&ory"), bar);
    // The actions belong to this object, not to their menus: a menu refilled deletes what it owns.
    mnuClearHistory = new QAction(QStringLiteral("&Clear History"), this);
    mnuFavourites = new QMenu(QStringLiteral("F&avourites"), bar);
    mnuFavourite = new QAction(QStringLiteral("Add to &Favourites"), this);
    mnuFavourite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    bar->insertMenu(before, mnuHistory);
    bar->insertMenu(before, mnuFavourites);
    // Ctrl+D works while the menu is closed, so the action lives on the window too.
    bar->parentWidget()->addAction(mnuFavourite);

    connect(mnuHistory, &QMenu::aboutToShow, this, &HistoryMenus::fillHistoryMenu);
    connect(mnuFavourites, &QMenu::aboutToShow, this, &HistoryMenus::fillFavouritesMenu);
    connect(mnuClearHistory, &QAction::triggered, this, &HistoryMenus::mnuClearHistory_Click);
    connect(mnuFavourite, &QAction::triggered, this, &HistoryMenus::mnuFavourite_Click);
    updateFavouriteEntry();
}

void HistoryMenus::Load()
{
    const LoadedKeywords history =
        LoadKeywordList(keptListPath(HistoryFile), QStringLiteral("The history"), RecentKeywords::Most);
    const LoadedKeywords favourites =
        LoadKeywordList(keptListPath(FavouritesFile), QStringLiteral("The favourites"), FavouriteKeywords::Most);
    m_recent = RecentKeywords(history.keywords);
    m_favourites = FavouriteKeywords(favourites.keywords);
    for (const QString& problem : {history.problem, favourites.problem}) {
        if (!problem.isEmpty())
            emit problemFound(problem);
    }
}

void HistoryMenus::Record(const QString& keyword)
{
    m_shown = keyword;
    m_recent.Record(keyword);
    save(HistoryFile, m_recent.keywords());
    updateFavouriteEntry();
}

void HistoryMenus::mnuFavourite_Click()
{
    if (m_shown.isEmpty())
        return;
    m_favourites.Toggle(m_shown);
    // Said first, so that a list that cannot be kept is what the status bar shows last.
    Announce(m_favourites.Contains(m_shown) ? QStringLiteral("Added to Favourites")
                                            : QStringLiteral("Removed from Favourites"));
    save(FavouritesFile, m_favourites.keywords());
    updateFavouriteEntry();
}

void HistoryMenus::mnuClearHistory_Click()
{
    m_recent.Clear();
    save(HistoryFile, m_recent.keywords());
}

void HistoryMenus::fillHistoryMenu()
{
    mnuHistory->clear();
    addKeywordEntries(mnuHistory, m_recent.keywords().mid(0, Listed));
    mnuHistory->addSeparator();
    mnuHistory->addAction(mnuClearHistory);
    mnuClearHistory->setEnabled(!m_recent.keywords().isEmpty());
}

// Ctrl+D acts on the keyword shown, so its entry follows that keyword while the menu is closed.
void HistoryMenus::updateFavouriteEntry()
{
    const bool marked = m_favourites.Contains(m_shown);
    mnuFavourite->setText(marked ? QStringLiteral("Remove from &Favourites") : QStringLiteral("Add to &Favourites"));
    mnuFavourite->setEnabled(!m_shown.isEmpty());
}

void HistoryMenus::fillFavouritesMenu()
{
    mnuFavourites->clear();
    mnuFavourites->addAction(mnuFavourite);
    mnuFavourites->addSeparator();
    addKeywordEntries(mnuFavourites, m_favourites.keywords());
}

void HistoryMenus::addKeywordEntries(QMenu* menu, const QStringList& keywords)
{
    for (const QString& keyword : keywords) {
        QAction* entry = menu->addAction(entryText(keyword));
        connect(entry, &QAction::triggered, this, [this, keyword] { emit keywordChosen(keyword); });
    }
}

void HistoryMenus::save(const QString& name, const QStringList& keywords)
{
    if (Status saved = SaveKeywordList(keptListPath(name), keywords); !saved)
        emit problemFound(saved.error());
}
