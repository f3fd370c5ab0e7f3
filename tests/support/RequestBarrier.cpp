#include "support/RequestBarrier.h"

#include "gui/views/WebBrowser.h"
#include "support/HttpServer.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

const QString BarrierPath = QStringLiteral("/request-barrier");
constexpr int BarrierTimeout = 20000;

} // namespace

// A bare engine page on the panes' profile: a pane would take the request over while offline.
bool awaitEarlierRequests(std::initializer_list<HttpServer*> servers)
{
    const std::shared_ptr<QWebEngineProfile> profile = WebBrowser::SharedProfile();
    QWebEnginePage barrier(profile.get());
    for (HttpServer* server : servers) {
        barrier.load(QUrl(server->url(BarrierPath)));
        if (!QTest::qWaitFor([server] { return !server->requestsTo(BarrierPath).isEmpty(); }, BarrierTimeout))
            return false;
        server->dropRequestsTo(BarrierPath);
    }
    return true;
}
