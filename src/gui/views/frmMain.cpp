/*
 * Runs the home view pane and the free functions through which the rest of the program reaches it.
 * Online, addresses go to WebBrowser::Navigate; offline, showOffline asks the pane for what needs
 * no network and shows either the pane or the notice. A search here takes two steps: searchHere
 * stores the query and opens a blank page, and WB_DocumentComplete submits the form once that page
 * completes.
 */
#include "gui/views/frmMain.h"

#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/lookup/modDict.h"
#include "core/platform/twips.h"
#include "core/views/BrowserAddress.h"
#include "core/views/SearchForm.h"
#include "core/views/TermPage.h"
#include "gui/platform/forms.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/WebBrowser.h"

#include <QLabel>
#include <QLineEdit>

frmMain::frmMain()
    : WB(new WebBrowser(body)), lblCaption(createOfflineNotice(QRect(240, 0, 5805, 195))), Text1(new QLineEdit(body))
{
    WB->setGeometry(twips::toPixels(QRect(0, 0, 4995, 4005)));
    Text1->setText(JoinedSearchFormPage());
    Text1->hide();
    connect(WB, &WebBrowser::DocumentComplete, this, &frmMain::WB_DocumentComplete);
    // Keyword links go to the lasting HomeViewRequests object, so the main window's single
    // connection to it survives home views being unloaded and loaded again.
    connect(WB, &WebBrowser::keywordLinkFollowed, &HomeViewRequests::instance(), &HomeViewRequests::keywordChosen);
}

void frmMain::Form_Load()
{
    Form_Resize();
    // Returning here skips the clear at the end, so LookupValue keeps its value offline.
    if (!showPaneWhenOnline(WB, lblCaption)) {
        // LookupValue keeps its value offline.
        showOffline(LookupValue);
        return;
    }
    if (LookupValue.isEmpty()) {
        LookupValue = HomePageAddress();
        WB->Navigate(LookupValue);
    } else if (LookupValue == SearchHomeAddress()) {
        // A dictionary row can only point at the search engine itself: the keyword is searched for.
        searchHere(TrimSpaces(KeywordText));
    } else {
        WB->Navigate(LookupValue);
    }
    // Emptied so that a later load does not reopen the same address.
    LookupValue.clear();
}

void frmMain::Form_Resize() { fillClientArea(WB); }

void frmMain::openHere(const QString& address)
{
    // Only OnlineState 1 navigates; every other value takes the offline path.
    if (OnlineState == 1)
        WB->Navigate(address);
    else
        showOffline(address);
}

// Nothing is requested offline: the pane shows what needs no network, and the notice stands in
// its place for any other page. A blank address changes nothing, as it does online.
void frmMain::showOffline(const QString& address)
{
    if (ResolveAddress(address).kind == AddressKind::Nothing)
        return;
    const bool shown = WB->ShowOffline(address);
    // The pane and the notice are always set opposite to each other.
    WB->setVisible(shown);
    lblCaption->setVisible(!shown);
}

void frmMain::showTermHere(const QString& term, const TermMatches& matches)
{
    showPane();
    WB->ShowTerm(term, matches);
}

void frmMain::showOwnPageHere(const QString& html)
{
    showPane();
    WB->ShowOwnPage(html);
}

// Pages of ours show online and offline.
void frmMain::showPane()
{
    WB->show();
    lblCaption->hide();
}

void frmMain::searchHere(const QString& query)
{
    // A later search overwrites a pending one, so only the last query is submitted.
    m_pendingSearch = query;
    WB->Navigate(QStringLiteral("about:blank"));
}

void frmMain::WB_DocumentComplete(const QString& url)
{
    if (!m_pendingSearch)
        return;
    // std::exchange takes the query and empties the slot in one step, so the result page's
    // completion finds nothing pending. A first completion that is not the blank page drops the
    // query.
    const QString query = *std::exchange(m_pendingSearch, std::nullopt);
    if (url == QLatin1StringView("about:blank"))
        SubmitSearchForm(*WB, Text1->text(), query);
}

void OpenInHomeView(const QString& address) { forms::form<frmMain>().openHere(address); }

void ShowInHomeView(const QString& address)
{
    // Only an already loaded view is sent the address.
    if (forms::loaded<frmMain>())
        forms::form<frmMain>().openHere(address);
    BringHomeViewForward();
}

void OpenTermInHomeView(const QString& term, const TermMatches& matches)
{
    forms::form<frmMain>().showTermHere(term, matches);
}

void ShowTermInHomeView(const QString& term, const TermMatches& matches)
{
    OpenTermInHomeView(term, matches);
    BringHomeViewForward();
}

void BringHomeViewForward()
{
    RaiseHomeView();
    HideWebSearch();
}

void RaiseHomeView() { forms::form<frmMain>().show(); }

HomeViewRequests& HomeViewRequests::instance()
{
    // A function-local static: one object, made on the first call and kept for the run.
    static HomeViewRequests requests;
    return requests;
}
