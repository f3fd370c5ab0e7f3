#pragma once

#include "views/ChildWindow.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class WebBrowser;

// The home view: the page pane in which the program shows the maker's home page at start and
// the page of each keyword displayed. Offline, a notice stands in place of the pane.
class frmMain : public ChildWindow {
    Q_OBJECT
public:
    frmMain();

    // Opens the address waiting in LookupValue, or the maker's home page, and empties it.
    void Form_Load();
    void Form_Resize() override;
    WebBrowser* Pane() const override { return WB; }

    WebBrowser* WB;
    QLabel* lblCaption;
    QLineEdit* Text1; // never shown: the search form for a search run in this pane

private:
    void WB_DocumentComplete(const QString& url);
    void searchHere(const QString& query);

    // The query of a search waiting for the blank page to complete.
    std::optional<QString> m_pendingSearch;
};
