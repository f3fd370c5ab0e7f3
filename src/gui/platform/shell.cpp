/*
 * Opens addresses through the desktop's default handler, or an installed test handler, and shows
 * the address in a box when opening fails.
 */
#include "gui/platform/shell.h"

#include "gui/platform/msgbox.h"

#include <QDesktopServices>
#include <QUrl>

namespace shell {
namespace {
Handler installed;
} // namespace

QString noBrowserMessage(const QString& address)
{
    // Lone carriage returns separate the lines; the message box turns them into line breaks.
    return QStringLiteral("No web browser could be opened for this page.\r"
                          "To read it, copy its address into a browser:\r") +
           address;
}

void openUrl(const QString& address)
{
    const bool opened = installed ? installed(address) : QDesktopServices::openUrl(QUrl(address));
    if (!opened)
        msgbox::MsgBox(noBrowserMessage(address), msgbox::vbInformation);
}

Handler setHandler(Handler handler) { return std::exchange(installed, std::move(handler)); }

} // namespace shell
