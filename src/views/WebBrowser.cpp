#include "views/WebBrowser.h"

#include "shell/SiteAddresses.h"
#include "views/BrowserAddress.h"
#include "views/PageScript.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Decides every top-level navigation without asking anyone: web pages pass, anything else is
// replaced by the short page that says it was not opened.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    void showRefusal(const QString& address)
    {
        m_refusalRequested = true;
        setHtml(RefusedPage(address), QUrl(QStringLiteral("about:blank")));
    }

    // Our own scripts run apart from the page's, which cannot tamper with them.
    void runScript(const QString& script) { runJavaScript(script, QWebEngineScript::ApplicationWorld); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || IsAllowedPage(url))
            return true;
        // The refusal page itself arrives as a data: address.
        if (std::exchange(m_refusalRequested, false) && url.scheme() == QLatin1StringView("data"))
            return true;
        // A page is not replaced from inside its own navigation request.
        QMetaObject::invokeMethod(
            this, [this, address = url.toString()] { showRefusal(address); }, Qt::QueuedConnection);
        return false;
    }

private:
    bool m_refusalRequested = false;
};

namespace {

// Both panes share one profile, kept while any pane exists. It is off the record: nothing of a
// session is written to the user's disk.
std::shared_ptr<QWebEngineProfile> sharedProfile()
{
    static std::weak_ptr<QWebEngineProfile> current;
    if (std::shared_ptr<QWebEngineProfile> profile = current.lock())
        return profile;
    auto profile = std::make_shared<QWebEngineProfile>();
    // The panes show no page icons, so none is fetched.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    current = profile;
    return profile;
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent)
    : QWidget(parent), m_profile(sharedProfile()), m_page(new BrowserPage(m_profile.get(), this)),
      m_view(new QWebEngineView(this))
{
    m_view->setPage(m_page);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_view);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::reportLoading);
}

WebBrowser::~WebBrowser()
{
    // A page must go before its profile, which the last pane releases after this body.
    delete m_view;
    delete m_page;
}

void WebBrowser::Navigate(const QString& address)
{
    const BrowserTarget target = ResolveAddress(address);
    switch (target.kind) {
    case AddressKind::Nothing:
        return;
    case AddressKind::Refused:
        m_page->showRefusal(address);
        return;
    case AddressKind::Page:
    case AddressKind::WebSearch:
        m_page->load(target.url);
        return;
    }
}

void WebBrowser::GoBack() { m_page->triggerAction(QWebEnginePage::Back); }

void WebBrowser::GoForward() { m_page->triggerAction(QWebEnginePage::Forward); }

void WebBrowser::GoHome() { Navigate(HomePageAddress()); }

void WebBrowser::GoSearch() { Navigate(SearchHomeAddress()); }

void WebBrowser::Refresh() { m_page->triggerAction(QWebEnginePage::Reload); }

void WebBrowser::Stop() { m_page->triggerAction(QWebEnginePage::Stop); }

QString WebBrowser::LocationName() const { return m_page->title(); }

QString WebBrowser::LocationURL() const { return m_page->url().toString(); }

void WebBrowser::setBodyHtml(const QString& html) { m_page->runScript(SetBodyHtmlScript(html)); }

void WebBrowser::setElementValue(const QString& name, const QString& value)
{
    m_page->runScript(SetElementValueScript(name, value));
}

void WebBrowser::clickElement(const QString& name) { m_page->runScript(ClickElementScript(name)); }

void WebBrowser::reportLoading(const QWebEngineLoadingInfo& loading)
{
    switch (loading.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        emit DownloadComplete();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        emit DownloadComplete();
        emit DocumentComplete(loading.url().toString());
        return;
    }
}
