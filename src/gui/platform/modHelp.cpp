/*
 * Opens the site's pages through shell, records the connection state, and unloads every window.
 */
#include "gui/platform/modHelp.h"

#include "core/common/ProgramState.h"
#include "core/common/SiteAddresses.h"
#include "core/platform/connectivity.h"
#include "gui/platform/forms.h"
#include "gui/platform/shell.h"

#include <QCoreApplication>

void OpenDonatePage() { shell::openUrl(DonatePageAddress()); }

void OpenOnlineHelp() { shell::openUrl(OnlineHelpAddress()); }

void OpenCoBrandPage() { shell::openUrl(CoBrandPageAddress()); }

void OpenHomePage() { shell::openUrl(HomePageAddress()); }

void OpenDownloadPage() { shell::openUrl(DownloadPageAddress()); }

// Any state other than 1 counts as offline (0).
void CheckOnline() { OnlineState = connectivity::connectedState() == 1 ? 1 : 0; }

void UnloadAllForms()
{
    // This walks a snapshot, since each unload erases its window from the registry.
    const QList<QWidget*> walk = forms::loadedForms();
    for (QWidget* form : walk)
        forms::unloadForm(form); // one that is gone already is passed over
    // Quit is queued to run from the event loop after this handler returns. A window that stayed
    // loaded keeps the program running.
    if (forms::loadedForms().isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
