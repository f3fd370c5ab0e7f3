/*
 * An event filter on the whole application tracks the focused widget and keeps one Ring child over
 * that widget's window. A FocusIn decides whether to follow the newly focused widget, a FocusOut
 * of the followed one drops it, and its move, resize, show and hide events reposition the ring.
 * follow() moves the ring to the control's window, deleting or creating it as needed, and place()
 * sizes it and masks out its middle so only a frame remains. Both pointers are QPointers, so a
 * widget deleted elsewhere reads as null.
 */
#include "gui/platform/FocusRing.h"

#include "gui/platform/contrast.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int RingWidth = 2;

// The ring itself: a frame that paints nothing but its edge and lets every click through.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* window) : QWidget(window)
    {
        // Clicks pass straight through to the control beneath the ring.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("FocusRing"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        const QColor highlight = colours.color(QPalette::Highlight);
        const QColor behind = colours.color(QPalette::Window);
        // When the highlight does not stand far enough from the window by contrast::ForShapes, the
        // window's text colour paints the ring instead.
        painter.fillRect(rect(), contrast::ratio(highlight, behind) >= contrast::ForShapes
                                     ? highlight
                                     : colours.color(QPalette::WindowText));
    }
};

bool fromKeyboard(Qt::FocusReason reason)
{
    // A mouse click or a closing popup gets no ring; every reason listed here does.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason;
}

bool ringed(const QWidget* control)
{
    const QWidget* window = control->window();
    // Popup windows and menu bars get no ring.
    return window->windowType() != Qt::Popup && !control->inherits("QMenuBar");
}

} // namespace

void FocusRing::Install()
{
    // Created once and parented to the application, so it lives until the program ends.
    static FocusRing* const ring = new FocusRing;
    Q_UNUSED(ring);
}

FocusRing::FocusRing() : QObject(qApp) { qApp->installEventFilter(this); }

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Items inside the web pane hear focus events too, some while they are made or unmade:
        // `watched` is only compared, never called.
        if (QWidget* focused = QApplication::focusWidget(); focused && watched == focused)
            follow(fromKeyboard(static_cast<QFocusEvent*>(event)->reason()) && ringed(focused) ? focused : nullptr);
        break;
    case QEvent::FocusOut:
        if (watched == m_control)
            follow(nullptr);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_control)
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget* control)
{
    m_control = control;
    // A ring left in another window is deleted, and a new one is made in the control's window.
    if (m_ring && (!control || m_ring->parentWidget() != control->window()))
        delete m_ring;
    if (control && !m_ring)
        m_ring = new Ring(control->window());
    place();
}

// Just outside the control, and inside the window where the control reaches its edge.
void FocusRing::place()
{
    if (!m_ring)
        return;
    if (!m_control || !m_control->isVisible()) {
        m_ring->hide();
        return;
    }
    QWidget* window = m_ring->parentWidget();
    const QRect control(m_control->mapTo(window, QPoint(0, 0)), m_control->size());
    // A 100×20 control at the window's corner gives an outer frame of 104×24 at (−2,−2), clipped
    // to 102×22 at (0,0); the inner rectangle is 98×18 at (2,2), so at the window's edge the ring
    // falls inside the control.
    const QRect outer = control.adjusted(-RingWidth, -RingWidth, RingWidth, RingWidth).intersected(window->rect());
    const QRect inner = outer.adjusted(RingWidth, RingWidth, -RingWidth, -RingWidth);
    m_ring->setGeometry(outer);
    m_ring->setMask(QRegion(m_ring->rect()).subtracted(QRegion(inner.translated(-outer.topLeft()))));
    // Raised so that the control's siblings do not cover it.
    m_ring->raise();
    m_ring->show();
}
