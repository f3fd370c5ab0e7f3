#pragma once

#include <QIcon>
#include <QList>
#include <optional>

#include "gui/platform/filedialog.h"
#include <QMainWindow>

class ClickableLabel;
class HistoryMenus;
class KeywordPanel;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;
class SearchDefinitions;
class StatusLine;
class WebBrowser;

// The main window: docked bars and panels around the area that holds the child windows.
class MDI : public QMainWindow {
    Q_OBJECT
public:
    MDI();

    void Form_Load();
    // Opens the window as the program starts: maximised where the screen is wide enough for the
    // whole banner, at the designed size otherwise (to which un-maximising returns, centred).
    void ShowAtStart();
    void MDIForm_Resize();
    void MDIForm_Unload();

    void mnuUpdate_Click();
    void mnuAbout_Click();
    void mnuExit_Click();
    void cmdExit_Click();
    void cmdDonate_Click();
    void mnuDonate_Click();
    void mnuOnline_Click();
    void mnuVisit_Click();
    void Label4_Click();
    void Label61_Click();
    void mnuUpdateSoftware_Click();
    void Label3_Click();

    // The toolbar: navigation buttons from its left edge, the banner at fixed places over it.
    QToolBar* TB;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QWidget* Picture1;
    ClickableLabel* Label61;
    ClickableLabel* Label4;
    QWidget* Picture2;
    QLabel* Label9;
    QLabel* Label10;

    QWidget* picTop;
    QPushButton* cmdDonate;

    KeywordPanel* picLeft;

    QWidget* picBottom;
    QLabel* Label2;
    ClickableLabel* Label3;
    QPushButton* cmdExit;

    QMdiArea* clientArea;

    // Faceless: the file-open dialog and the pictures of the navigation buttons on TB.
    filedialog::CommonDialog CD;
    QList<QIcon> IL;

    QMenu* mnuFile;
    QAction* mnuUpdate;
    QAction* mnuKeepOffline;
    QAction* mnuFileSep1;
    QAction* mnuExit;
    QMenu* mnuHelp;
    QAction* mnuOnline;
    QAction* mnuVisit;
    QAction* mnuHelpSep1;
    QAction* mnuUpdateSoftware;
    QAction* mnuHelpSep2;
    QAction* mnuAbout;
    QAction* mnuDonate;
    // History and Favourites, between File and Help.
    HistoryMenus* History;
    // File's "Search Definitions…" and what it shows.
    SearchDefinitions* searchDefinitions;

    // A navigation button on TB: acts on the home view's browser, whichever window is in front.
    void TB_ButtonClick(const QString& key);
    // The page pane of the web view in front, which the page keys act on; null when none is shown.
    WebBrowser* PaneInFront() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createFrame();
    void createToolbar(QWidget* frame);
    void createNavigationButtons();
    void createBanner();
    void createTopPanel(QWidget* frame);
    void createBottomPanel(QWidget* frame);
    void createMenus();
    void connectHandlers();
    void connectKeywordRequests();
    void fitKeywordPanel(int windowHeight);
    void keepButtonsAtRightEdge(int windowWidth);
    void hideBannerBeyondEdge();
    void showAtDesignedSize();
    void createKeys();
    void createSearchModeKeys();
    void openMenuBar();
    void switchFocusBetweenPanelAndPage();
    void showProblem(const QString& problem);
    void showNews(const QString& news);
    StatusLine* statusLine();
    QSize outerSize() const;

    // The outer size the resize rule last fitted the window to.
    QSize m_fittedSize;
    // The state of the shown window while the platform creates it anew.
    std::optional<Qt::WindowStates> m_stateBeforeRecreation;
};

// Lets the document windows load the main window around them. The program's start calls it
// before any window is made, and so does every test program that makes windows.
void InstallMainWindow();
