#pragma once

#include "gui/views/ChildWindow.h"

#include <QIcon>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class WebBrowser;

// The web search window: its load searches the web for the text of the keyword box, and the
// pane then shows the result pages, the caption following each page's title. Its navigation
// controls exist but stay hidden. Offline, a notice stands in place of the pane.
class frmBrowser : public ChildWindow {
    Q_OBJECT
public:
    frmBrowser();

    void Form_Load();
    void Form_Resize() override;
    WebBrowser* Pane() const override { return brwWebBrowser; }
    void brwWebBrowser_DocumentComplete(const QString& url);
    void brwWebBrowser_DownloadComplete();
    void Label61_Click();

    // The search text captured at load, spaces kept; empty when the keyword box was blank.
    QString QueryString;

    WebBrowser* brwWebBrowser;
    QLabel* lblCaption;
    QLineEdit* Text1; // never shown: the search form
    QWidget* tbToolBar;
    QList<QIcon> imlIcons;
    QWidget* picAddress;
    QLabel* lblAddress;
    QComboBox* cboAddress; // the addresses visited, most recent first
    QWidget* Picture1;
    QLabel* Label61;

private:
    void createHiddenControls();
    void rememberAddress(const QString& address);

    // Set once the first page of this load has completed, so the search is sent only once.
    bool SearchSubmitted = false;
};

// Writes the search form into the blank page shown by `browser`, puts `query` into its query
// box and submits it.
void SubmitSearchForm(WebBrowser& browser, const QString& form, const QString& query);

// Runs a web search for the keyword box's text in a fresh search window, in front.
void RunWebSearch();

// Hides the search window, keeping its page; a window never loaded is not loaded for this.
void HideWebSearch();
