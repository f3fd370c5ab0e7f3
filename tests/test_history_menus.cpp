// The History and Favourites menus: what the window records, keeps between starts and offers.

#include "core/common/ProgramState.h"
#include "core/history/KeywordLists.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/shell/MDI.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

// The one main window every test shares; init and restart load it again, and cleanup unloads it.
MDI& mainWindow() { return forms::form<MDI>(); }
HistoryMenus& history() { return *mainWindow().History; }

// The keyword entries of a menu, top to bottom, as the user reads them.
QStringList entriesOf(QMenu* menu)
{
    // Emitting aboutToShow runs whatever the menu does when opened, as if the user opened it,
    // before its actions are read.
    emit menu->aboutToShow();
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // Separators and the fixed Clear History and Favourite commands are skipped. Since a Qt
        // action shows "&&" as one "&", "Death && Rebirth" reads back as "Death & Rebirth".
        if (!action->isSeparator() && action != history().mnuClearHistory && action != history().mnuFavourite)
            entries << action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return entries;
}

QAction* entryNamed(QMenu* menu, const QString& keyword)
{
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        // The text is compared as stored, without undoing doubled ampersands, so this suits
        // keywords without an "&".
        if (action->text() == keyword)
            return action;
    }
    // Returns nullptr when no entry matches; callers check it before triggering.
    return nullptr;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY in a void helper returns only from the helper: the failure is recorded, but the
    // calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The window closed and opened again, as at the next start.
void restart()
{
    // The forms are unloaded and the window is loaded again, so the lists come back only from
    // their files.
    unloadEveryForm();
    mainWindow().Form_Load();
}

} // namespace

class TestHistoryMenus : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void displayedKeywordsAreKeptAcrossStarts();
    void historyEntryDisplaysItsKeyword();
    void historyListsFifteenAndClears();
    void favouritesToggleAndStayInOrder();
    void damagedHistoryIsReportedAndFavouritesKept();
    void unwritableFolderIsReported();
    void fullDiskKeepsTheListsAndSaysWhy();

private:
    // The program folder holding the test dictionary.
    std::unique_ptr<TempAppDir> m_dir;
    // The temporary folder the lists are kept in.
    std::unique_ptr<QTemporaryDir> m_kept;
    // Points the program's kept-lists folder at m_kept while it lives.
    std::unique_ptr<FakeKeptListsFolder> m_folder;
    // Records prompts instead of showing them, so a keyword that is not found does not block the
    // test.
    std::unique_ptr<FakeMessageBoxes> m_boxes;
};

void TestHistoryMenus::init()
{
    m_dir = std::make_unique<TempAppDir>();
    // "Death & Rebirth" checks that an ampersand survives the menu text.
    m_dir->writeDictionary(rowsWithKeys({"The Tower", "Strength", "Death & Rebirth", "The Star"}));
    m_kept = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<FakeKeptListsFolder>(m_kept->path());
    m_boxes = std::make_unique<FakeMessageBoxes>();
    OnlineState = 0; // nothing is loaded: what matters is what the menus keep
    // The window is loaded only after the fakes are in place, so it reads its lists from m_kept.
    mainWindow().Form_Load();
}

void TestHistoryMenus::cleanup()
{
    // Releases in the reverse order of init: the window is unloaded before the fakes and folders
    // it used go away.
    unloadEveryForm();
    m_boxes.reset();
    m_folder.reset();
    m_kept.reset();
    m_dir.reset();
}

void TestHistoryMenus::displayedKeywordsAreKeptAcrossStarts()
{
    KeywordPanel& panel = *mainWindow().picLeft;
    // "no such keyword" is not recorded but raises one prompt. The second "The Tower" moves that
    // keyword to the front, so two entries remain.
    panel.DisplayKeyword("the tower"); // a typed term is recorded as the keyword it names
    panel.DisplayKeyword("Death & Rebirth");
    panel.DisplayKeyword("no such keyword");
    panel.DisplayKeyword("The Tower");
    QCOMPARE(entriesOf(history().mnuHistory), QStringList({"The Tower", "Death & Rebirth"}));
    restart();
    // The same after a restart, so each display saved the history.
    QCOMPARE(entriesOf(history().mnuHistory), QStringList({"The Tower", "Death & Rebirth"}));
    QVERIFY(m_boxes->prompts().size() == 1); // the one keyword that was not found
}

void TestHistoryMenus::historyEntryDisplaysItsKeyword()
{
    mainWindow().picLeft->DisplayKeyword("Strength");
    mainWindow().picLeft->DisplayKeyword("The Star");
    QAction* entry = entryNamed(history().mnuHistory, "Strength");
    QVERIFY(entry);
    // Triggering an entry displays its keyword, and Strength moves back ahead of The Star.
    entry->trigger();
    QCOMPARE(mainWindow().picLeft->txtKey->text(), QStringLiteral("Strength"));
    QCOMPARE(listedKeywords(*mainWindow().picLeft->lstKeys), QStringList{"Strength"});
    QCOMPARE(entriesOf(history().mnuHistory), QStringList({"Strength", "The Star"}));
}

void TestHistoryMenus::historyListsFifteenAndClears()
{
    QStringList stored;
    // Forty stored keywords are more than the menu lists: the menu offers the first Listed, while
    // recent() keeps all forty.
    for (int i = 0; i < 40; ++i)
        stored << QStringLiteral("Keyword %1").arg(i);
    QVERIFY(SaveKeywordList(QDir(m_kept->path()).filePath("history"), stored).ok());
    restart();
    QCOMPARE(entriesOf(history().mnuHistory), stored.mid(0, HistoryMenus::Listed));
    QCOMPARE(history().recent().keywords(), stored);
    // Clearing empties the menu, disables the command, and is saved, since the list is still empty
    // after a restart.
    history().mnuClearHistory->trigger();
    QCOMPARE(entriesOf(history().mnuHistory), QStringList{});
    QVERIFY(!history().mnuClearHistory->isEnabled());
    restart();
    QCOMPARE(history().recent().keywords(), QStringList{});
}

void TestHistoryMenus::favouritesToggleAndStayInOrder()
{
    QVERIFY(!history().mnuFavourite->isEnabled()); // nothing shown yet
    // Each keyword is displayed and then marked, so the menu must sort them, and the command then
    // offers to remove the one shown.
    for (const char* keyword : {"The Tower", "Strength", "Death & Rebirth"}) {
        mainWindow().picLeft->DisplayKeyword(keyword);
        history().mnuFavourite->trigger();
    }
    QCOMPARE(entriesOf(history().mnuFavourites), QStringList({"Death & Rebirth", "Strength", "The Tower"}));
    QCOMPARE(history().mnuFavourite->text(), QStringLiteral("Remove from &Favourites"));
    // Unmarking Death & Rebirth, the keyword shown, leaves two after the restart.
    history().mnuFavourite->trigger(); // the keyword shown is unmarked
    restart();
    QCOMPARE(entriesOf(history().mnuFavourites), QStringList({"Strength", "The Tower"}));
    entryNamed(history().mnuFavourites, "Strength")->trigger();
    QCOMPARE(mainWindow().picLeft->txtKey->text(), QStringLiteral("Strength"));
}

void TestHistoryMenus::damagedHistoryIsReportedAndFavouritesKept()
{
    writeFile(QDir(m_kept->path()).filePath("history"), QByteArray("\xff\xfe garbage\n"));
    QVERIFY(SaveKeywordList(QDir(m_kept->path()).filePath("favourites"), {"The Star"}).ok());
    // The list's height is taken before the restart, while no message occupies the status bar.
    const int listHeight = mainWindow().picLeft->lstKeys->height();
    restart();
    const QString message = mainWindow().statusBar()->currentMessage();
    // The message names the list and the name the damaged file was moved to.
    QVERIFY2(message.contains("The history") && message.contains("history.damaged"), qPrintable(message));
    QCOMPARE(entriesOf(history().mnuFavourites), QStringList{"The Star"});
    QCOMPARE(entriesOf(history().mnuHistory), QStringList{});
    // The list makes room for the status bar.
    QVERIFY(mainWindow().picLeft->lstKeys->height() < listHeight);
    mainWindow().picLeft->DisplayKeyword("The Tower");
    // The next display saves a fresh history holding only the new keyword. The name argument is
    // empty because no message is read here.
    QCOMPARE(LoadKeywordList(QDir(m_kept->path()).filePath("history"), "", 10).keywords, QStringList{"The Tower"});
}

void TestHistoryMenus::unwritableFolderIsReported()
{
    const QString blocked = QDir(m_kept->path()).filePath("blocked");
    // A plain file named blocked takes the place of the folder, so every save beneath it fails.
    writeFile(blocked, "a file where the folder should be");
    const FakeKeptListsFolder folder(blocked + QStringLiteral("/cardivex"));
    mainWindow().picLeft->DisplayKeyword("The Tower");
    QVERIFY2(mainWindow().statusBar()->currentMessage().contains("cannot be written"),
             qPrintable(mainWindow().statusBar()->currentMessage()));
    // The save fails, but the keyword stays in the menu for the rest of this run.
    QCOMPARE(entriesOf(history().mnuHistory), QStringList{"The Tower"}); // kept for this run
}

// A look-up and Ctrl+D on a full disk leave both files as they were, and the status bar names the
// file and the reason.
void TestHistoryMenus::fullDiskKeepsTheListsAndSaysWhy()
{
    const SmallDisk disk;
    // Skipped where the small disk cannot be mounted.
    SKIP_UNLESS_MOUNTED(disk);
    const QString folder = disk.filePath("cardivex");
    const FakeKeptListsFolder kept(folder);
    // Both files hold Strength before the disk fills, so a partly written or emptied file would
    // show afterwards.
    QVERIFY(SaveKeywordList(folder + "/history", {"Strength"}));
    QVERIFY(SaveKeywordList(folder + "/favourites", {"Strength"}));
    restart();
    // The disk is filled only after the restart, so reading the lists is not affected.
    QVERIFY(disk.fill());

    mainWindow().picLeft->DisplayKeyword("The Tower");
    const QString historyMessage = mainWindow().statusBar()->currentMessage();
    // Marks The Tower, which the failed look-up still displayed, so the favourites must be saved
    // as well.
    history().mnuFavourite_Click();
    const QString favouritesMessage = mainWindow().statusBar()->currentMessage();

    // The text for ENOSPC depends on the locale, so it is taken from strerror rather than written
    // out.
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QVERIFY2(historyMessage.contains(folder + "/history") && historyMessage.contains(full), qPrintable(historyMessage));
    QVERIFY2(favouritesMessage.contains(folder + "/favourites") && favouritesMessage.contains(full),
             qPrintable(favouritesMessage));
    for (const QString& list : {QStringLiteral("history"), QStringLiteral("favourites")})
        QCOMPARE(LoadKeywordList(folder + "/" + list, "", 10).keywords, QStringList{"Strength"});
}

CARDIVEX_WEB_TEST_MAIN(TestHistoryMenus)
#include "test_history_menus.moc"
