#pragma once

#include "core/history/KeywordLists.h"

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

// The History and Favourites menus, and the lists behind them, kept between starts in the user's
// data folder. Each entry displays its keyword; the main window answers.
class HistoryMenus : public QObject {
    Q_OBJECT
public:
    // How many of the recent keywords the History menu lists.
    static constexpr int Listed = 15;

    // Adds both menus to `bar`, before `before`.
    HistoryMenus(QMenuBar* bar, QAction* before, QObject* parent);

    // Reads both lists; a file that cannot be read is reported through problemFound.
    void Load();
    // `keyword` was displayed: it goes first in the history, and is the one Ctrl+D marks.
    void Record(const QString& keyword);
    void mnuFavourite_Click();
    void mnuClearHistory_Click();

    const RecentKeywords& recent() const { return m_recent; }
    const FavouriteKeywords& favourites() const { return m_favourites; }

    QMenu* mnuHistory;
    QAction* mnuClearHistory;
    QMenu* mnuFavourites;
    QAction* mnuFavourite;

signals:
    void keywordChosen(const QString& keyword);
    // Something the user should know, for the status bar.
    void problemFound(const QString& problem);

private:
    // The menus are filled as they open.
    void fillHistoryMenu();
    void fillFavouritesMenu();
    void updateFavouriteEntry();
    void addKeywordEntries(QMenu* menu, const QStringList& keywords);
    void save(const QString& name, const QStringList& keywords);

    RecentKeywords m_recent;
    FavouriteKeywords m_favourites;
    QString m_shown;
};
