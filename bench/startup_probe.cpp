// The program as a user starts it, plus a probe that reports the moment the window the user waits
// for is ready. Its arguments: the number of keywords the list must hold, then "shown" (the window
// on screen with its list filled) or "loaded" (and the home view's first page loaded too).

#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "ReadinessProbe.h"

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

// Whether the home view has finished its first page; it starts watching once the view exists.
class HomePageWatch {
public:
    bool loaded()
    {
        if (!m_watching && forms::loaded<frmMain>()) {
            m_watching = true;
            QObject::connect(forms::form<frmMain>().WB, &WebBrowser::DocumentComplete, [this] { m_loaded = true; });
        }
        return m_loaded;
    }

private:
    bool m_watching = false;
    bool m_loaded = false;
};

} // namespace

int main(int argc, char* argv[])
{
    ReadDictionaryAhead();
    QApplication app(argc, argv);
    const int keywords = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const bool untilLoaded = argc > 2 && qstrcmp(argv[2], "loaded") == 0;
    HomePageWatch homePage;
    ReadinessProbe probe(
        [&] {
            // Asked first, so the watch starts as soon as the home view exists.
            const bool pageDone = !untilLoaded || homePage.loaded();
            return pageDone && mainWindowShown(keywords);
        },
        &UnloadAllForms);
    app.installEventFilter(&probe);
    RunStartup();
    return app.exec();
}
