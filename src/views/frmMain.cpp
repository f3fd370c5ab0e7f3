/*
 * Shows a web pane filling the window's client area, or an offline notice in its place, and opens
 * the address left in LookupValue. A search run here takes two steps: searchHere stores the query
 * and loads a blank page, then WB_DocumentComplete submits the hidden form text with that query
 * once the blank page completes.
 */
#include "views/frmMain.h"

#include "lookup/KeywordPanel.h"
#include "lookup/modDict.h"
#include "platform/forms.h"
#include "platform/twips.h"
#include "shell/MDI.h"
#include "shell/SiteAddresses.h"
#include "views/LookupValue.h"
#include "views/SearchForm.h"
#include "views/WebBrowser.h"
#include "views/frmBrowser.h"

#include <QLabel>
#include <QLineEdit>

frmMain::frmMain()
    : WB(new WebBrowser(body)), lblCaption(createOfflineNotice(QRect(240, 0, 5805, 195))), Text1(new QLineEdit(body))
{
    WB->setGeometry(twips::toPixels(QRect(0, 0, 4995, 4005)));
    Text1->setText(JoinedSearchFormPage());
    Text1->hide();
    connect(WB, &WebBrowser::DocumentComplete, this, &frmMain::WB_DocumentComplete);
}

void frmMain::Form_Load()
{
    Form_Resize();
    if (!showPaneWhenOnline(WB, lblCaption))
        return;
    if (LookupValue.isEmpty()) {
        LookupValue = HomePageAddress();
        WB->Navigate(LookupValue);
    } else if (LookupValue == SearchHomeAddress()) {
        // A dictionary row can only point at the search engine itself: the keyword is searched for.
        searchHere(TrimSpaces(forms::form<MDI>().picLeft->txtKey->text()));
    } else {
        WB->Navigate(LookupValue);
    }
    LookupValue.clear();
}

void frmMain::Form_Resize() { fillClientArea(WB); }

void frmMain::searchHere(const QString& query)
{
    m_pendingSearch = query;
    WB->Navigate(QStringLiteral("about:blank"));
}

void frmMain::WB_DocumentComplete(const QString& url)
{
    if (!m_pendingSearch)
        return;
    // The pending query is cleared before the address is checked, so a completion for any other
    // address drops the search instead of holding it for a later page.
    const QString query = *std::exchange(m_pendingSearch, std::nullopt);
    if (url == QLatin1StringView("about:blank"))
        SubmitSearchForm(*WB, Text1->text(), query);
}
