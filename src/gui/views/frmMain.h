#pragma once

#include "gui/views/ChildWindow.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class WebBrowser;
struct TermMatches;

// The home view: the page pane in which the program shows the maker's home page at start and
// the page of each keyword displayed. Offline, the pane shows the kept copies of pages and the pages
// of ours; for any other page a notice stands in its place.
class frmMain : public ChildWindow {
    Q_OBJECT
public:
    frmMain();

    // Opens the address waiting in LookupValue, or the maker's home page, and empties it.
    void Form_Load();
    void Form_Resize() override;
    WebBrowser* Pane() const override { return WB; }

    // Opens `address` in the pane; offline, its kept copy, or the notice when it is not kept.
    void openHere(const QString& address);
    // Shows the page of ours for `term`, online and offline.
    void showTermHere(const QString& term, const TermMatches& matches);
    // Shows a page of ours, online and offline.
    void showOwnPageHere(const QString& html);

    WebBrowser* WB;
    QLabel* lblCaption;
    QLineEdit* Text1; // never shown: the search form for a search run in this pane

private:
    void WB_DocumentComplete(const QString& url);
    void searchHere(const QString& query);
    void showPane();
    void showOffline(const QString& address);

    // The query of a search waiting for the blank page to complete.
    std::optional<QString> m_pendingSearch;
};

// What the home view asks of the main window. A home view comes and goes as it is loaded and
// unloaded; this stays for the run, so the main window connects to it once.
class HomeViewRequests : public QObject {
    Q_OBJECT
public:
    static HomeViewRequests& instance();

signals:
    // The user followed the link to `keyword`'s page on a term's page, to display it.
    void keywordChosen(const QString& keyword);
};

// What the keyword panel asks of the home view.
// Opens `address` in the home view where it stands, in front or behind.
void OpenInHomeView(const QString& address);
// Shows `address` in the home view and brings it in front. A home view loaded just now has
// opened LookupValue itself, so it is not sent there a second time.
void ShowInHomeView(const QString& address);
// Brings the home view in front as it is, and hides the web search.
void BringHomeViewForward();
// Brings the home view in front as it is; the web search stays open behind it.
void RaiseHomeView();
// Shows the page of a term that is neither a web address nor a keyword, with the keywords that
// match it, in the home view where it stands or in front.
void OpenTermInHomeView(const QString& term, const TermMatches& matches);
void ShowTermInHomeView(const QString& term, const TermMatches& matches);
