#include "support/RequestBarrier.h"

#include "gui/views/WebBrowser.h"
#include "support/HttpServer.h"

#include <QTest>

namespace {

const QString BarrierPath = QStringLiteral("/request-barrier");
constexpr int BarrierTimeout = 20000;

} // namespace

bool awaitEarlierRequests(std::initializer_list<HttpServer*> servers)
{
    WebBrowser barrier;
    for (HttpServer* server : servers) {
        barrier.Navigate(server->url(BarrierPath));
        if (!QTest::qWaitFor([server] { return !server->requestsTo(BarrierPath).isEmpty(); }, BarrierTimeout))
            return false;
        server->dropRequestsTo(BarrierPath);
    }
    return true;
}
