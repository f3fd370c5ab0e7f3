// The yardstick for start-up: a bare web view showing the address it is given. Its probe reports
// once the window is on screen ("shown") or once the page has also loaded ("loaded").
// Usage: bare_webview shown|loaded ADDRESS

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
    view.load(QUrl(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("about:blank")));
    view.show();
    return app.exec();
}
