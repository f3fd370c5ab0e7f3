// The yardstick for start-up: a bare web view showing about:blank. Its probe reports once the
// window is on screen ("shown") or once about:blank has also loaded ("loaded").

#include "ReadinessProbe.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWebEngineView view;
    bool pageLoaded = !(argc > 1 && qstrcmp(argv[1], "loaded") == 0);
    QObject::connect(&view, &QWebEngineView::loadFinished, [&pageLoaded](bool ok) { pageLoaded = pageLoaded || ok; });
    ReadinessProbe probe([&] { return pageLoaded && view.windowHandle() && view.windowHandle()->isExposed(); },
                         &QCoreApplication::quit);
    app.installEventFilter(&probe);
    view.load(QUrl(QStringLiteral("about:blank")));
    view.show();
    return app.exec();
}
