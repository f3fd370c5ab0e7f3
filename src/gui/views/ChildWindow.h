#pragma once

#include <QMdiSubWindow>

class QLabel;
class WebBrowser;

// What a web view shows instead of its page when the computer was offline at start-up.
inline const QString OfflineNotice =
    QStringLiteral("You must be connected to the internet in order to use this software.");

// A borderless document window of the main window. It fills the area that the main window's
// bars and panels leave free, and follows that area when the main window changes size. Showing
// it brings it in front of the other document windows.
class ChildWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    ChildWindow();

    // Lays the window out over the free area.
    virtual void Form_Resize() = 0;
    // The window's page pane, which the main window's page keys act on when this window is in front.
    virtual WebBrowser* Pane() const = 0;

    void setVisible(bool visible) override;

protected:
    // The window over the whole free area, and `pane` over the whole window.
    void fillClientArea(QWidget* pane);
    // Shows `pane` when the computer was online at start-up, else `notice`; true when online.
    static bool showPaneWhenOnline(QWidget* pane, QWidget* notice);
    // The window's content, which holds its controls.
    QWidget* body;
    // The offline notice at its designed place (in twips), hidden until the load shows it.
    QLabel* createOfflineNotice(const QRect& designed);
    bool focusNextPrevChild(bool next) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
