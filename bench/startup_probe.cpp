// The program as a user starts it, plus a probe that reports the moments the user waits for:
// the main window on screen ("shown"), its list holding every keyword ("listed") and the home
// view's first page loaded ("loaded"). Its argument: the number of keywords the list must hold.

#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/shell/MDI.h"
#include "gui/shell/RunStartup.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"
#include "ReadinessProbe.h"

#include <QApplication>
#include <QWindow>

namespace {

bool mainWindowShown()
{
    if (!forms::loaded<MDI>())
        return false;
    const MDI& main = forms::form<MDI>();
    return main.windowHandle() && main.windowHandle()->isExposed();
}

// Listed only once shown: the list the user sees.
bool keywordsListed(int keywords)
{
    return mainWindowShown() && forms::form<MDI>().picLeft->lstKeys->model()->rowCount() == keywords;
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
    HomePageWatch homePage;
    ReadinessProbe probe({{"shown", mainWindowShown},
                          {"listed", [keywords] { return keywordsListed(keywords); }},
                          {"loaded", [&homePage] { return homePage.loaded(); }}},
                         &UnloadAllForms);
    app.installEventFilter(&probe);
    RunStartup();
    return app.exec();
}
