// The program as a user starts it, plus a probe that reports the moment the window the user waits
// for is ready. Its argument is the number of keywords the list must hold.

#include "ReadinessProbe.h"
#include "lookup/KeywordPanel.h"
#include "platform/forms.h"
#include "shell/MDI.h"
#include "shell/RunStartup.h"
#include "shell/modHelp.h"
#include "views/frmMain.h"

#include <QApplication>
#include <QTreeView>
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
           main.picLeft->lstKeys->model()->rowCount() == keywords;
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
