#include "gui/views/WebBrowser.h"

#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/offline/KeptPages.h"
#include "core/shell/ViewSetting.h"
#include "core/views/BrowserAddress.h"
#include "core/views/OwnPages.h"
#include "core/views/PageScript.h"
#include "core/views/TermPage.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/shell.h"
#include "gui/views/FindBar.h"

#include <QAccessible>
#include <QClipboard>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Decides every top-level navigation without asking anyone: web pages pass, and pages of our own
// the program shows or returns to; anything else is replaced by the short page that says it was
// not opened.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    // A page of the program's own: the refusal of an address, a term's page, the search's results.
    // Following a link to an address of `keywordLinks` displays that address's keyword instead.
    void showOwnPage(const QString& html, const QHash<QUrl, QString>& keywordLinks = {})
    {
        m_ownPageRequested = keywordLinks;
        setHtml(html, QUrl(QStringLiteral("about:blank")));
    }

    // Our own scripts run apart from the page's, which cannot tamper with them.
    void runScript(const QString& script) { runJavaScript(script, QWebEngineScript::ApplicationWorld); }

    // Takes a web page's navigation over, to show it another way; true when it did.
    std::function<bool(const QUrl&)> takeOver;
    // Displays the keyword whose link the user followed on a page of ours.
    std::function<void(const QString&)> displayKeyword;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        // The page in view is the one the engine was asked for last: ours, at its data: address.
        if (type == NavigationTypeLinkClicked)
            if (const std::optional<QString> keyword = m_ownPages.KeywordOfLink(requestedUrl(), url)) {
                QMetaObject::invokeMethod(
                    this, [this, keyword = *keyword] { displayKeyword(keyword); }, Qt::QueuedConnection);
                return false;
            }
        if (IsAllowedPage(url))
            return !takeOver(url);
        // Of the files, the kept pages alone.
        if (IsKeptPageFile(url))
            return true;
        if (acceptOwnPage(url, type))
            return true;
        // A page is not replaced from inside its own navigation request.
        QMetaObject::invokeMethod(
            this, [this, address = url.toString()] { showOwnPage(RefusedPage(address)); }, Qt::QueuedConnection);
        return false;
    }

private:
    // A page of our own arrives as a data: address; Back, Forward and Reload return to it there.
    bool acceptOwnPage(const QUrl& url, NavigationType type)
    {
        const std::optional<QHash<QUrl, QString>> requested = std::exchange(m_ownPageRequested, std::nullopt);
        if (url.scheme() != QLatin1StringView("data"))
            return false;
        if (requested) {
            m_ownPages.Remember(url, *requested);
            return true;
        }
        return (type == NavigationTypeBackForward || type == NavigationTypeReload) && m_ownPages.Holds(url);
    }

    // The keyword links of the page of ours asked for, until the engine asks to load it.
    std::optional<QHash<QUrl, QString>> m_ownPageRequested;
    OwnPages m_ownPages;
};

namespace {

// The zoom steps a desktop browser offers, around the page's own size.
constexpr std::array ZoomSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                  1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
static_assert(ZoomSteps.front() == SmallestZoom && ZoomSteps.back() == LargestZoom);

} // namespace

std::shared_ptr<QWebEngineProfile> WebBrowser::SharedProfile()
{
    static std::weak_ptr<QWebEngineProfile> current;
    if (std::shared_ptr<QWebEngineProfile> profile = current.lock())
        return profile;
    // Chromium keeps pages from assistive technology on Linux unless asked before it starts. It
    // builds a page's tree only while a screen reader listens, so asking costs nothing otherwise.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    auto profile = std::make_shared<QWebEngineProfile>();
    // The panes show no page icons, so none is fetched.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    current = profile;
    return profile;
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWidget(parent), m_profile(SharedProfile()), m_page(new BrowserPage(m_profile.get(), this)),
      m_view(new QWebEngineView(this)), m_findBar(new FindBar(m_page, this)), m_keptBar(new QLabel(this))
{
    m_view->setPage(m_page);
    setFocusProxy(m_view);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(m_keptBar);
    fill->addWidget(m_view, 1);
    fill->addWidget(m_findBar);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::reportLoading);
    // A screen reader names the pane after the page in it, not after the window around it.
    connect(m_page, &QWebEnginePage::titleChanged, m_view, &QWidget::setAccessibleName);
    if (const std::optional<double> zoom = StoredZoom())
        m_page->setZoomFactor(*zoom);
    // Esc is the main window's Stop key; the page hears it whenever there is nothing to stop.
    qApp->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &WebBrowser::showContextMenu);
    createKeptBar();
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
        m_page->showOwnPage(RefusedPage(address));
        return;
    case AddressKind::Term:
        ShowTerm(address.trimmed(), std::nullopt);
        return;
    case AddressKind::Page:
        // The engine asks the page about the navigations a page starts, not about those it is given.
        if (!takeOfflineNavigation(target.url))
            m_page->load(target.url);
        return;
    }
}

void WebBrowser::ShowTerm(const QString& term, const std::optional<TermMatches>& matches)
{
    m_page->showOwnPage(TermPage(term, matches, OwnPageColours()),
                        matches ? TermPageKeywordLinks(*matches) : QHash<QUrl, QString>());
}

void WebBrowser::ShowOwnPage(const QString& html) { m_page->showOwnPage(html); }

PageColours WebBrowser::OwnPageColours() const
{
    const QPalette& colours = palette();
    return {colours.color(QPalette::Text).name(), colours.color(QPalette::Base).name(),
            colours.color(QPalette::Link).name(), colours.color(QPalette::LinkVisited).name()};
}

void WebBrowser::GoBack() { m_page->triggerAction(QWebEnginePage::Back); }

void WebBrowser::GoForward() { m_page->triggerAction(QWebEnginePage::Forward); }

void WebBrowser::GoHome() { Navigate(HomePageAddress()); }

void WebBrowser::GoSearch() { Navigate(SearchHomeAddress()); }

void WebBrowser::Refresh() { m_page->triggerAction(QWebEnginePage::Reload); }

void WebBrowser::Stop() { m_page->triggerAction(QWebEnginePage::Stop); }

void WebBrowser::FindInPage() { m_findBar->open(); }

void WebBrowser::FindText(const QString& words) { m_findBar->openWith(words); }

void WebBrowser::ZoomIn()
{
    const auto larger = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), ZoomFactor() + 0.001);
    if (larger != ZoomSteps.end())
        zoomTo(*larger);
}

void WebBrowser::ZoomOut()
{
    const auto notSmaller = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), ZoomFactor() - 0.001);
    if (notSmaller != ZoomSteps.begin())
        zoomTo(*std::prev(notSmaller));
}

void WebBrowser::ResetZoom() { zoomTo(1.0); }

double WebBrowser::ZoomFactor() const { return m_page->zoomFactor(); }

// The zoom chosen is the next start's too. A store that cannot be written costs only that, so
// the user is not troubled with it.
void WebBrowser::zoomTo(double factor)
{
    m_page->setZoomFactor(factor);
    [[maybe_unused]] const Status stored = StoreZoom(factor);
    Announce(QStringLiteral("Zoom %1%").arg(qRound(factor * 100)));
}

QString WebBrowser::LocationName() const { return m_page->title(); }

QString WebBrowser::LocationURL() const { return m_page->url().toString(); }

void WebBrowser::setBodyHtml(const QString& html) { m_page->runScript(SetBodyHtmlScript(html)); }

void WebBrowser::setElementValue(const QString& name, const QString& value)
{
    m_page->runScript(SetElementValueScript(name, value));
}

void WebBrowser::clickElement(const QString& name) { m_page->runScript(ClickElementScript(name)); }

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Once the toolkit has reported the pane itself taking the focus. The items inside the pane
    // hear focus events too, some of them while they are made or unmade: `watched` is only
    // compared, never called.
    if (event->type() == QEvent::FocusIn && watched == QApplication::focusWidget() &&
        m_view->isAncestorOf(QApplication::focusWidget()))
        QMetaObject::invokeMethod(this, &WebBrowser::reportPageFocus, Qt::QueuedConnection);
    if (event->type() == QEvent::ShortcutOverride && !m_loading &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType() &&
        m_view->isAncestorOf(static_cast<QWidget*>(watched))) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The engine reports no focus of its own when its pane takes the keyboard, so a screen reader
// hears only an unnamed pane. It is told that the focus is on the page, or on what the page has
// focused, which it then reads.
void WebBrowser::reportPageFocus()
{
    if (!QAccessible::isActive() || !m_view->isAncestorOf(QApplication::focusWidget()))
        return;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(m_view);
    for (int i = 0; view && i < view->childCount(); ++i) {
        QAccessibleInterface* page = view->child(i);
        if (page && page->role() == QAccessible::WebDocument) {
            QAccessibleInterface* focused = page->focusChild();
            QAccessibleEvent focus(focused ? focused : page, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
            return;
        }
    }
}

void WebBrowser::reportLoading(const QWebEngineLoadingInfo& loading)
{
    m_loading = loading.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    switch (loading.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        emit DownloadComplete();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        announceTitle(loading.url());
        announceKeptCopy();
        [[fallthrough]];
    case QWebEngineLoadingInfo::LoadFailedStatus:
        emit DownloadComplete();
        emit DocumentComplete(loading.url().toString());
        showKeptCopyWhenUnreachable(loading);
        return;
    }
}

// A page the user sees has loaded: its title says which. The blank page a web search starts from
// is no news.
void WebBrowser::announceTitle(const QUrl& loaded)
{
    if (isVisible() && loaded != QUrl(QStringLiteral("about:blank")) && !m_page->title().isEmpty())
        Announce(m_page->title());
}

// The platform's entries that fit a reader (back, forward, reload, copy), and two of the program's
// own for the page or the link under the mouse. Only web pages go to the default browser.
void WebBrowser::showContextMenu(const QPoint& where)
{
    const QWebEngineContextMenuRequest* request = m_view->lastContextMenuRequest();
    const QUrl link = request ? request->linkUrl() : QUrl();
    const QUrl target = link.isEmpty() ? m_page->url() : link;

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
        menu->addAction(m_page->action(action));
    if (request && !request->selectedText().isEmpty())
        menu->addAction(m_page->action(QWebEnginePage::Copy));
    menu->addSeparator();
    QAction* openOutside =
        menu->addAction(QStringLiteral("Open in Default Browser"), [target] { shell::openUrl(target.toString()); });
    openOutside->setEnabled(IsAllowedPage(target) && !target.host().isEmpty()); // not about:blank
    if (!link.isEmpty())
        menu->addAction(QStringLiteral("Copy Link Address"),
                        [link] { QApplication::clipboard()->setText(link.toString()); });
    menu->popup(m_view->mapToGlobal(where));
}

namespace {

const QString OfflineReason = QStringLiteral("You are offline.");
const QString UnreachableReason = QStringLiteral("The page cannot be reached.");

// The kept copy of a web page; one that cannot be read is the user's to hear of, and not shown.
FoundPage findKeptCopy(const QUrl& address)
{
    FoundPage kept = FindKeptPage(address);
    if (!kept.problem.isEmpty())
        ReportProblem(kept.problem);
    return kept;
}

QString keptFileOf(const QUrl& url) { return QFileInfo(url.toLocalFile()).absoluteFilePath(); }

} // namespace

QWebEnginePage* WebBrowser::page() const { return m_page; }

void WebBrowser::createKeptBar()
{
    m_keptBar->setObjectName(QStringLiteral("lblKeptCopy"));
    m_keptBar->setWordWrap(true);
    m_keptBar->setFrameShape(QFrame::StyledPanel);
    m_keptBar->setMargin(m_keptBar->fontMetrics().height() / 3);
    m_keptBar->setBackgroundRole(QPalette::ToolTipBase);
    m_keptBar->setForegroundRole(QPalette::ToolTipText);
    m_keptBar->setAutoFillBackground(true);
    m_keptBar->hide();
    // The page in view changes when a navigation commits: one that was refused or taken over never does.
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::showKeptBarFor);
    m_page->takeOver = [this](const QUrl& url) { return takeOfflineNavigation(url); };
    m_page->displayKeyword = [this](const QString& keyword) { emit keywordLinkFollowed(keyword); };
}

bool WebBrowser::ShowOffline(const QString& address)
{
    const BrowserTarget target = ResolveAddress(address);
    if (target.kind == AddressKind::Nothing)
        return false;
    // A page of ours, a refusal or the blank page.
    if (target.kind != AddressKind::Page || target.url.host().isEmpty()) {
        Navigate(address);
        return true;
    }
    const FoundPage kept = findKeptCopy(target.url);
    if (kept.page)
        showKeptCopy(kept, OfflineReason);
    return kept.page.has_value();
}

// Offline, a link to a kept page opens its copy, and one to any other web page a short page of
// ours: nothing is requested. The engine's request is answered first, so the page comes after it.
bool WebBrowser::takeOfflineNavigation(const QUrl& url)
{
    if (OnlineState == 1 || url.host().isEmpty())
        return false;
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            if (const FoundPage kept = findKeptCopy(url); kept.page)
                showKeptCopy(kept, OfflineReason);
            else
                m_page->showOwnPage(NotKeptPage(url));
        },
        Qt::QueuedConnection);
    return true;
}

// A page that the network cannot bring gives way to its kept copy, when there is one.
void WebBrowser::showKeptCopyWhenUnreachable(const QWebEngineLoadingInfo& failed)
{
    if (failed.errorDomain() != QWebEngineLoadingInfo::ConnectionErrorDomain || failed.url().host().isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, address = failed.url()] {
            if (const FoundPage kept = findKeptCopy(address); kept.page)
                showKeptCopy(kept, UnreachableReason);
        },
        Qt::QueuedConnection);
}

void WebBrowser::showKeptCopy(const FoundPage& kept, const QString& reason)
{
    const QString savedOn = QLocale().toString(kept.page->saved.toLocalTime().date(), QLocale::ShortFormat);
    const QUrl file = QUrl::fromLocalFile(kept.path);
    m_keptBarTexts.insert(keptFileOf(file), QStringLiteral("This is a copy saved on %1. %2").arg(savedOn, reason));
    m_page->load(file);
}

// The bar stands above a kept copy, whichever way it was reached, and above nothing else.
void WebBrowser::showKeptBarFor(const QUrl& shown)
{
    const QString text = IsKeptPageFile(shown) ? m_keptBarTexts.value(keptFileOf(shown)) : QString();
    m_keptBar->setText(text);
    m_keptBar->setVisible(!text.isEmpty());
}

// Said after the page's title, so that the status bar keeps it.
void WebBrowser::announceKeptCopy()
{
    if (isVisible() && m_keptBar->isVisibleTo(this))
        Announce(m_keptBar->text());
}
