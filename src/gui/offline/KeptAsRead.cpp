#include "gui/offline/KeptAsRead.h"

#include "core/offline/KeptPages.h"
#include "core/platform/runtime.h"
#include "core/views/BrowserAddress.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/offline/PageKeeper.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/forms.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

KeptAsRead::KeptAsRead(KeywordPanel* panel, QObject* parent) : QObject(parent)
{
    // The panel asks for the Link, then says which keyword it displayed.
    const auto requested = [this](const QString& address) { m_requested = address; };
    connect(panel, &KeywordPanel::homeViewShowRequested, this, requested);
    connect(panel, &KeywordPanel::homeViewOpenRequested, this, requested);
    connect(panel, &KeywordPanel::keywordDisplayed, this, &KeptAsRead::keywordDisplayed);
}

void KeptAsRead::keywordDisplayed(const QString& keyword)
{
    const BrowserTarget link = ResolveAddress(std::exchange(m_requested, QString()));
    if (link.kind != AddressKind::Page || link.url.host().isEmpty())
        return;
    m_keywordOf.insert(KeptPageKey(link.url), keyword);
    watchHomeView();
}

// The home view is made by the first page it is asked for, which is on its way by now.
void KeptAsRead::watchHomeView()
{
    if (m_watched || !forms::loaded<frmMain>())
        return;
    m_watched = forms::form<frmMain>().WB->page();
    connect(m_watched, &QWebEnginePage::loadingChanged, this, &KeptAsRead::pageLoaded);
}

void KeptAsRead::pageLoaded(const QWebEngineLoadingInfo& loading)
{
    if (loading.status() != QWebEngineLoadingInfo::LoadSucceededStatus || loading.isErrorPage())
        return;
    // The Link itself, before any redirection.
    const QUrl address = m_watched->requestedUrl();
    const auto keyword = m_keywordOf.constFind(KeptPageKey(address));
    if (keyword == m_keywordOf.cend() || !NeedsKeeping(FindKeptPage(address), runtime::today()))
        return;
    PageKeeper::instance().Keep(*m_watched, address, *keyword, [](const Status& kept) {
        if (!kept)
            ReportProblem(kept.error());
    });
}
