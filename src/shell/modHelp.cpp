/*
 * Opens the program's web pages with the desktop's handler, records the connection state at
 * start-up, and closes every loaded window, ending the program once none is left.
 */
#include "shell/modHelp.h"

#include "platform/connectivity.h"
#include "platform/forms.h"
#include "platform/shell.h"
#include "shell/SiteAddresses.h"

#include <QCoreApplication>

std::int32_t OnlineState = 0;

void OpenDonatePage() { shell::openUrl(DonatePageAddress()); }

void OpenOnlineHelp() { shell::openUrl(OnlineHelpAddress()); }

void OpenCoBrandPage() { shell::openUrl(CoBrandPageAddress()); }

void OpenHomePage() { shell::openUrl(HomePageAddress()); }

void OpenDownloadPage() { shell::openUrl(DownloadPageAddress()); }

// Any state other than 1 is stored as 0.
void CheckOnline() { OnlineState = connectivity::connectedState() == 1 ? 1 : 0; }

void UnloadAllForms()
{
    // A snapshot is walked, so forms that unload do not change the list being iterated.
    const QList<QWidget*> walk = forms::loadedForms();
    for (QWidget* form : walk)
        forms::unloadForm(form); // one that is gone already is passed over
    // Queued, so the quit also takes effect when the event loop starts only after this call. If a
    // window stays loaded, the program keeps running.
    if (forms::loadedForms().isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
