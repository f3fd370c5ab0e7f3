#include "gui/platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace shell {
namespace {
Handler installed;
} // namespace

void openUrl(const QString& address)
{
    if (installed)
        installed(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

Handler setHandler(Handler handler) { return std::exchange(installed, std::move(handler)); }

} // namespace shell
