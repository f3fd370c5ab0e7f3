// The program as a user starts it, plus a probe that reports the moment the window the user waits
// for is ready. Its argument is the number of keywords the list must hold.

#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/frmMain.h"
#include "ReadinessProbe.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWindow>

namespace {

// The main window is on screen with its list filled, and the home view has loaded, which is
// when it asks its browser for the first page.
bool mainWindowShown(int keywords)
{
    if (!forms::loaded<MDI>() || !forms::loaded<frmMain>())
        return false;
    MDI& main = forms::form<MDI>();
    return main.windowHandle() && main.windowHandle()->isExposed() &&
           main.picLeft->lstKeys->topLevelItemCount() == keywords;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int keywords = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    ReadinessProbe probe([keywords] { return mainWindowShown(keywords); }, &UnloadAllForms);
    app.installEventFilter(&probe);
    RunStartup();
    return app.exec();
}
