// The program as a user starts it, plus a probe: the moment the window the user waits for is
// ready, it prints "ready" and closes. bench_startup times the way from process start to that line.
// Its argument is the number of keywords the list must hold.

#include "lookup/KeywordPanel.h"
#include "platform/forms.h"
#include "shell/MDI.h"
#include "shell/RunStartup.h"
#include "shell/modHelp.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>

namespace {

bool mainWindowShown(int keywords)
{
    if (!forms::loaded<MDI>())
        return false;
    MDI& main = forms::form<MDI>();
    return main.windowHandle() && main.windowHandle()->isExposed() &&
           main.picLeft->lstKeys->topLevelItemCount() == keywords;
}

// Looks at every event, so that the first one after the last condition holds reports it.
class ReadinessProbe : public QObject {
public:
    explicit ReadinessProbe(int keywords) : m_keywords(keywords) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && mainWindowShown(m_keywords)) {
            m_reported = true;
            std::puts("ready");
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &UnloadAllForms, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_keywords;
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ReadinessProbe probe(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    app.installEventFilter(&probe);
    RunStartup();
    return app.exec();
}
