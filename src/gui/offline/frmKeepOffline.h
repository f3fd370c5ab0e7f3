#pragma once

#include <QDialog>
#include <memory>

class DefinitionFetcher;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// File ▸ Keep Definitions Offline…: fetches the page of every keyword that is not kept yet, two at a
// time, and keeps each for reading offline. The window shows how many are done, the keywords being
// fetched, and where the pages are kept and how much space they take; Cancel (or Esc) stops, and
// the pages kept so far stay. At the end it says how many were kept and how many failed, which are
// tried again the next time.
class frmKeepOffline : public QDialog {
    Q_OBJECT
public:
    frmKeepOffline();
    ~frmKeepOffline() override;

    // Reads the dictionary and starts fetching.
    void Form_Load();
    void Form_Unload();
    void cmdCancel_Click();

    QLabel* lblCount;
    QLabel* lblKeyword;
    QProgressBar* PB;
    QLabel* lblStore;
    QPushButton* cmdCancel;

    // Cancel, Esc and the close box stop what is under way and unload the window.
    void reject() override;

private:
    void createControls();
    void showProgress();
    void showEnd();
    void showStore();

    std::unique_ptr<DefinitionFetcher> m_fetcher;
};

// Adds the entry that opens the window to `file`, before `before`.
QAction* AddKeepOfflineItem(QMenu* file, QAction* before);
// Opens the window, or brings it forward while it fetches.
void OpenKeepOffline();
