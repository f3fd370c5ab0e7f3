// The yardstick for start-up: a bare web view showing about:blank. It prints "ready" and closes
// once its window is on screen ("shown") or once about:blank has also loaded ("loaded").

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>

namespace {

class ReadinessProbe : public QObject {
public:
    ReadinessProbe(const QWebEngineView& view, bool waitForPage) : m_view(view), m_pageLoaded(!waitForPage) {}
    void pageLoaded() { m_pageLoaded = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && m_pageLoaded && m_view.windowHandle() && m_view.windowHandle()->isExposed()) {
            m_reported = true;
            std::puts("ready");
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWebEngineView& m_view;
    bool m_pageLoaded;
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWebEngineView view;
    ReadinessProbe probe(view, argc > 1 && qstrcmp(argv[1], "loaded") == 0);
    QObject::connect(&view, &QWebEngineView::loadFinished, &probe, [&probe](bool ok) {
        if (ok)
            probe.pageLoaded();
    });
    app.installEventFilter(&probe);
    view.load(QUrl(QStringLiteral("about:blank")));
    view.show();
    return app.exec();
}
