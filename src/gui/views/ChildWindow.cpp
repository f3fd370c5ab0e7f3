#include "gui/views/ChildWindow.h"

#include "core/common/ProgramState.h"
#include "core/platform/twips.h"
#include "gui/platform/controls.h"
#include "gui/platform/forms.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>

ChildWindow::ChildWindow() : QMdiSubWindow(nullptr, Qt::FramelessWindowHint), body(new QWidget)
{
    setWindowTitle(controls::ProductCaption);
    setWidget(body);
    QMdiArea& clientArea = forms::documentArea();
    clientArea.addSubWindow(this, Qt::FramelessWindowHint);
    clientArea.viewport()->installEventFilter(this);
}

QLabel* ChildWindow::createOfflineNotice(const QRect& designed)
{
    auto* notice = new QLabel(OfflineNotice, body);
    QRect place = twips::toPixels(designed);
    // The designed height fits the original system font only; the text is never cut.
    place.setHeight(std::max(place.height(), notice->sizeHint().height()));
    place.setWidth(std::max(place.width(), notice->sizeHint().width()));
    notice->setGeometry(place);
    notice->hide();
    return notice;
}

void ChildWindow::fillClientArea(QWidget* pane)
{
    const QRect freeArea(QPoint(0, 0), mdiArea()->viewport()->size());
    setGeometry(freeArea);
    pane->setGeometry(freeArea);
}

bool ChildWindow::showPaneWhenOnline(QWidget* pane, QWidget* notice)
{
    const bool online = OnlineState == 1;
    pane->setVisible(online);
    notice->setVisible(!online);
    return online;
}

// Showing a child window shows the main window around it too.
void ChildWindow::setVisible(bool visible)
{
    if (visible)
        forms::documentArea().window()->show();
    QMdiSubWindow::setVisible(visible);
    if (visible && mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

namespace {

bool takesTabFocus(const QWidget* control, const QWidget* window)
{
    return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !control->focusProxy() &&
           control->isEnabled() && control->isVisibleTo(window);
}

} // namespace

// A document window would keep Tab inside itself, round its page for ever: past its last control
// Tab goes on through the main window, and Shift+Tab past its first.
bool ChildWindow::focusNextPrevChild(bool next)
{
    QWidget* window = this->window();
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from) || window == this)
        return QMdiSubWindow::focusNextPrevChild(next);
    for (QWidget* control = from;;) {
        control = next ? control->nextInFocusChain() : control->previousInFocusChain();
        if (control == from)
            return false;
        // The window itself and the page's own wrappers pass the focus straight back to the page.
        if (control != this && !control->isAncestorOf(from) && control->window() == window &&
            takesTabFocus(control, window)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool ChildWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QMdiArea* clientArea = mdiArea();
    if (clientArea && watched == clientArea->viewport() && event->type() == QEvent::Resize)
        Form_Resize();
    return QMdiSubWindow::eventFilter(watched, event);
}
