/*
 * Runs the web search window. At load, once online, it captures the keyword box's text and opens a
 * blank page; when that page completes, the hidden search form is written into it with the query
 * and submitted. Later completions set the caption to the page's title and move its address to the
 * front of the hidden address list. QueryString and SearchSubmitted are set before Navigate
 * because DocumentComplete only arrives later, from the event loop.
 */
#include "gui/views/frmBrowser.h"

#include "core/common/ProgramState.h"
#include "core/lookup/modDict.h"
#include "core/platform/twips.h"
#include "core/views/SearchForm.h"
#include "gui/platform/controls.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/views/NavigationButtons.h"
#include "gui/views/WebBrowser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

} // namespace

frmBrowser::frmBrowser()
    : brwWebBrowser(new WebBrowser(body)), lblCaption(createOfflineNotice(QRect(240, 240, 5805, 195))),
      Text1(new QLineEdit(body))
{
    brwWebBrowser->setGeometry(twips::toPixels(QRect(0, 0, 5400, 3735)));
    // Text1 carries the search form's HTML as its text, and brwWebBrowser_DocumentComplete reads
    // it back from there.
    Text1->setText(SearchFormPage());
    // This must run before the connect on Label61 below, because it is what creates Label61.
    createHiddenControls();
    connect(brwWebBrowser, &WebBrowser::DocumentComplete, this, &frmBrowser::brwWebBrowser_DocumentComplete);
    connect(brwWebBrowser, &WebBrowser::DownloadComplete, this, &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(Label61, &QLabel::linkActivated, this, &frmBrowser::Label61_Click);
}

void frmBrowser::createHiddenControls()
{
    tbToolBar = new QWidget(body);
    tbToolBar->setGeometry(twips::toPixels(QRect(0, 0, 11130, 540)));
    imlIcons = NavigationImages();
    AddNavigationButtons(tbToolBar, imlIcons);

    picAddress = new QWidget(body);
    picAddress->setGeometry(twips::toPixels(QRect(0, 540, 11130, 405)));
    lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress);
    lblAddress->setGeometry(twips::toPixels(QRect(90, 90, 615, 195)));
    cboAddress = new QComboBox(picAddress);
    cboAddress->setEditable(true);
    cboAddress->setGeometry(twips::toPixels(QRect(720, 45, 10335, 315)));
    lblAddress->setBuddy(cboAddress);

    Picture1 = new QWidget(body);
    Picture1->setGeometry(twips::toPixels(QRect(2880, 60, 5115, 375)));
    Label61 = new QLabel(QStringLiteral("<a href=\"home\" style=\"color:#0000ff\">Tarot talk in our forum: "
                                        "visit the Cardivex web site</a>"),
                         Picture1);
    QFont linkFont = controls::verdana();
    linkFont.setUnderline(true);
    Label61->setFont(linkFont);
    Label61->setAutoFillBackground(true);
    Label61->setStyleSheet(QStringLiteral("background: white"));
    Label61->setCursor(Qt::PointingHandCursor);
    Label61->setGeometry(Picture1->rect());

    // The cast gives the initializer list a single element type, QWidget*, which the other three
    // already have.
    for (QWidget* hidden : {static_cast<QWidget*>(Text1), tbToolBar, picAddress, Picture1})
        hidden->hide();
}

void frmBrowser::Form_Load()
{
    show();
    Form_Resize();
    // Offline the window stops here: no blank page is opened, and QueryString and SearchSubmitted
    // keep whatever values they had.
    if (!showPaneWhenOnline(brwWebBrowser, lblCaption))
        return;
    SearchSubmitted = false;
    cboAddress->move(lblAddress->width(), lblAddress->y());
    // A keyword of spaces only gives an empty query; any other keyword is kept as typed, spaces
    // included.
    QueryString = TrimSpaces(KeywordText).isEmpty() ? QString() : KeywordText;
    brwWebBrowser->Navigate(BlankPage);
}

void frmBrowser::Form_Resize() { fillClientArea(brwWebBrowser); }

void frmBrowser::brwWebBrowser_DocumentComplete(const QString& url)
{
    // Only the first completion after load is looked at. If it is not the blank page, no search is
    // sent for this load; the result page's own completion then finds SearchSubmitted already set.
    if (!SearchSubmitted) {
        SearchSubmitted = true;
        if (url == BlankPage)
            SubmitSearchForm(*brwWebBrowser, Text1->text(), QueryString);
    }
    // This tests containment, not equality, so any address with about:blank inside it is left out
    // of the title and the list.
    if (!url.contains(BlankPage)) {
        setWindowTitle(brwWebBrowser->LocationName());
        rememberAddress(brwWebBrowser->LocationURL());
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete() { setWindowTitle(brwWebBrowser->LocationName()); }

void frmBrowser::Label61_Click() { OpenHomePage(); }

void frmBrowser::rememberAddress(const QString& address)
{
    // Removing an exact, case-sensitive match before inserting moves a revisited address to the
    // front with no duplicate. For example, [b, a] followed by a visit to a finds a at index 1 and
    // gives [a, b].
    const int earlier = cboAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (earlier >= 0)
        cboAddress->removeItem(earlier);
    cboAddress->insertItem(0, address);
    cboAddress->setCurrentIndex(0);
}

void SubmitSearchForm(WebBrowser& browser, const QString& form, const QString& query)
{
    // The three calls run in the page in this order, so the query box exists before it is filled,
    // and it is filled before the click.
    browser.setBodyHtml(form);
    browser.setElementValue(QStringLiteral("Q"), query);
    browser.clickElement(QStringLiteral("sa"));
}

void RunWebSearch()
{
    // Unloading first makes the shown window a fresh one, whose load captures the current keyword
    // text.
    forms::unload<frmBrowser>();
    forms::form<frmBrowser>().show();
}

void HideWebSearch()
{
    if (forms::loaded<frmBrowser>())
        forms::form<frmBrowser>().hide();
}
