#include "core/platform/connectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace connectivity {
namespace {

Handler installed;

// Without a reachability backend, an interface that is up and running, is not the loopback and
// has an address is taken as a connection.
bool anyInterfaceUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& net : interfaces) {
        const auto flags = net.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !net.addressEntries().isEmpty())
            return true;
    }
    return false;
}

int queryPlatform()
{
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
        const auto reachability = QNetworkInformation::instance()->reachability();
        if (reachability != QNetworkInformation::Reachability::Unknown)
            return reachability == QNetworkInformation::Reachability::Online ? 1 : 0;
    }
    return anyInterfaceUp() ? 1 : 0;
}

} // namespace

int connectedState() { return installed ? installed() : queryPlatform(); }

Handler setHandler(Handler handler) { return std::exchange(installed, std::move(handler)); }

} // namespace connectivity
