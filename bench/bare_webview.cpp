// The yardstick for start-up: a bare web view showing the address it is given. Its probe reports
// the window on screen ("shown") and the page loaded ("loaded").
// Usage: bare_webview ADDRESS

#include "ReadinessProbe.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWebEngineView view;
    bool pageLoaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&pageLoaded](bool ok) { pageLoaded = pageLoaded || ok; });
    const auto shown = [&view] { return view.windowHandle() && view.windowHandle()->isExposed(); };
    ReadinessProbe probe({{"shown", shown}, {"loaded", [&pageLoaded] { return pageLoaded; }}}, &QCoreApplication::quit);
    app.installEventFilter(&probe);
    view.load(QUrl(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about:blank")));
    view.show();
    return app.exec();
}
