#include "gui/offline/PageKeeper.h"

#include "core/offline/KeptPages.h"

#include <QFile>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

constexpr std::chrono::seconds LongestSave{60};

// Why the engine could not save a page. Its own text for the reason is not asked for: the engine
// of Qt 6.4 crashes when asked for it on a saved page.
QString saveFailureReason(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    switch (reason) {
    case QWebEngineDownloadRequest::FileNoSpace:
        return QStringLiteral("the disk is full");
    case QWebEngineDownloadRequest::FileAccessDenied:
        return QStringLiteral("the folder cannot be written");
    case QWebEngineDownloadRequest::UserCanceled:
        return QStringLiteral("the save was cancelled");
    default:
        return QStringLiteral("the web engine could not save it (reason %1)").arg(int(reason));
    }
}

QString saveFailure(const QUrl& address, const QWebEngineDownloadRequest& request)
{
    return QStringLiteral("The page %1 was not kept in %2: %3.")
        .arg(address.toDisplayString(), KeptPagesFolder(), saveFailureReason(request.interruptReason()));
}

} // namespace

PageKeeper& PageKeeper::instance()
{
    static PageKeeper keeper;
    return keeper;
}

void PageKeeper::Keep(QWebEnginePage& page, const QUrl& address, const QString& keyword, const Done& done)
{
    if (m_saving.contains(&page))
        return;
    if (Status prepared = PrepareStaging(); !prepared) {
        done(prepared);
        return;
    }
    m_saving.insert(&page);
    connect(&page, &QObject::destroyed, this, [this, gone = &page] { m_saving.remove(gone); });
    // A save the engine never answers does not keep the page from being saved again.
    QTimer::singleShot(LongestSave, &page, [this, &page] { m_saving.remove(&page); });
    const QString staged = StagingPath(address);
    // What an earlier run left half saved.
    QFile::remove(staged);
    const QUrl shown = page.url();
    const auto finish = [this, &page, staged, address, shown, keyword, done](QWebEngineDownloadRequest* request) {
        m_saving.remove(&page);
        if (request->state() != QWebEngineDownloadRequest::DownloadCompleted) {
            QFile::remove(staged);
            done(Status::failure(saveFailure(address, *request)));
            return;
        }
        const Status kept = KeepStagedPage(staged, address, shown);
        if (kept)
            emit pageKept(address, keyword, KeptPagePath(address));
        done(kept);
    };
    // The engine hands every save of every page on the profile to it, this one among them.
    auto requested = std::make_shared<QMetaObject::Connection>();
    *requested = connect(page.profile(), &QWebEngineProfile::downloadRequested, &page,
                         [&page, requested, finish](QWebEngineDownloadRequest* request) {
                             if (request->page() != &page || !request->isSavePageDownload())
                                 return;
                             QObject::disconnect(*requested);
                             if (request->isFinished()) {
                                 finish(request);
                                 return;
                             }
                             QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, &page,
                                              [request, finish] { finish(request); });
                         });
    page.save(staged, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}
