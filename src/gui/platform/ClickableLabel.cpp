/*
 * Turns a QLabel into a link. Its mouse and key handlers turn a left press and release inside the
 * label, or Return, Enter or Space, into clicked(), and paintEvent adds a focus frame. The first
 * constructor installs an accessibility factory that answers for every object whose class is named
 * ClickableLabel with an AccessibleLink, whose press action calls click().
 */
#include "gui/platform/ClickableLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// What assistive technology hears of a link label: a link named by its text, which can be pressed.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(ClickableLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override
    {
        // The label's text serves as its name only while no accessible name has been set.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const ClickableLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<ClickableLabel*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* accessibleLinks(const QString& className, QObject* object)
{
    if (className == QLatin1StringView("ClickableLabel") && object->isWidgetType())
        return new AccessibleLink(static_cast<ClickableLabel*>(object));
    return nullptr;
}

} // namespace

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // A function-local static runs once, so the factory is installed at the first construction and
    // never again.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleLinks), true);
    Q_UNUSED(factoryInstalled);
    // Tab focus only: a mouse click does not move the focus here, which the focus frame relies on.
    setFocusPolicy(Qt::TabFocus);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click; any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Pressing inside, dragging out and releasing gives no click; neither does a release without a
    // press here.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding Space or Enter emits once, not once per repeated key.
        if (!event->isAutoRepeat())
            emit clicked();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClickableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Only the keyboard brings the focus here, so the frame always shows.
    frame.state |= QStyle::State_KeyboardFocusChange;
    // The frame hugs the text's size hint plus one pixel, within the contents, rather than the
    // whole width of a stretched label.
    frame.rect = contentsRect().intersected(QRect(QPoint(0, 0), sizeHint()).adjusted(0, 0, 1, 1));
    frame.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}
