#pragma once

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

class BrowserPage;
class FindBar;
class QLabel;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QUrl;
class QWebEngineView;
struct PageColours;
struct FoundPage;
struct TermMatches;

// The embedded web browser of the web views: a page pane with what the windows ask of it and
// nothing more. Loading goes on inside the pane after a call returns; the events arrive later,
// from the event loop. Its size and visibility are the widget's own.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // The profile every pane shares, off the record: nothing of a session is written to the
    // user's disk. Holding it keeps the web engine started, so start-up takes it early.
    static std::shared_ptr<QWebEngineProfile> SharedProfile();

    // Opens an http or https address or about:blank. Any other text without a scheme is a term,
    // shown on a page of our own; a blank text is ignored; other schemes are refused with a short page.
    void Navigate(const QString& address);
    // Shows `term` on a page of our own in the desktop's colours, with the keywords that match it
    // when they are known, and a link that searches the web for it. Nothing is requested. A link
    // to a keyword's page followed there loads nothing: keywordLinkFollowed says which keyword.
    void ShowTerm(const QString& term, const std::optional<TermMatches>& matches);
    // Shows a page of our own, made in the desktop's colours. Nothing is requested.
    void ShowOwnPage(const QString& html);
    PageColours OwnPageColours() const;
    // Each does nothing when there is nothing to do (no earlier page, nothing loading).
    void GoBack();
    void GoForward();
    void GoHome();   // the maker's home page
    void GoSearch(); // the search engine's home page
    void Refresh();
    void Stop();

    // What a reader does with the page in view: find text in it, and make it larger or smaller.
    void FindInPage();
    // Finds `words` in the page as the find bar does when they are typed into it.
    void FindText(const QString& words);
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    double ZoomFactor() const;

    QString LocationName() const; // the current page's title
    QString LocationURL() const;  // the current page's address

    // The loaded document. Each runs in the page after those asked for before it.
    void setBodyHtml(const QString& html);
    // Elements are found by their name, letter case ignored; a missing one is passed over.
    void setElementValue(const QString& name, const QString& value);
    void clickElement(const QString& name);

    // Offline, shows what needs no network: the kept copy of a web page, with a bar above it that
    // says when it was saved, or a page of ours. False, with nothing shown and nothing requested,
    // for a web page that is not kept, or a blank text.
    bool ShowOffline(const QString& address);
    // The engine's page in the pane, for what keeps the pages it shows.
    QWebEnginePage* page() const;

signals:
    // The top-level document has finished loading (or failed to, showing an error page) at `url`.
    void DocumentComplete(const QString& url);
    // A navigation has ended, whether it finished, failed or was stopped.
    void DownloadComplete();
    // The user followed the link to `keyword`'s page on a term's page; nothing was loaded.
    void keywordLinkFollowed(const QString& keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportLoading(const QWebEngineLoadingInfo& loading);
    void reportPageFocus();
    void announceTitle(const QUrl& loaded);
    void showContextMenu(const QPoint& where);
    void zoomTo(double factor);
    void createKeptBar();
    bool takeOfflineNavigation(const QUrl& url);
    void showKeptCopyWhenUnreachable(const QWebEngineLoadingInfo& failed);
    void showKeptCopy(const FoundPage& kept, const QString& reason);
    void showKeptBarFor(const QUrl& shown);
    void announceKeptCopy();

    std::shared_ptr<QWebEngineProfile> m_profile;
    BrowserPage* m_page;
    QWebEngineView* m_view;
    FindBar* m_findBar;
    // Above the page while it is a kept copy: when it was saved.
    QLabel* m_keptBar;
    QHash<QString, QString> m_keptBarTexts; // by the kept file's path, for Back and Forward
    bool m_loading = false;
};
