#include "gui/views/ChildWindow.h"

#include "core/common/ProgramState.h"
#include "core/platform/twips.h"
#include "gui/platform/controls.h"
#include "gui/platform/forms.h"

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

bool ChildWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QMdiArea* clientArea = mdiArea();
    if (clientArea && watched == clientArea->viewport() && event->type() == QEvent::Resize)
        Form_Resize();
    return QMdiSubWindow::eventFilter(watched, event);
}
